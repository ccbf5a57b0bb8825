#pragma once
// Map spaces: spaces that stand for one map sheet, with a number, a short
// abbreviation, a selection flag, a scale, a name and a full name, the
// sheets and names of their four neighbours and the sheets of the next
// scale made inside them (their detail). The base answers every sheet
// question with nothing; the sheet series override what they know.
#include "gis/mapspaces/spacetree.h"

class TSMO;
class TMapsZM;

class TMapSpace : public TSpaceTree {
    KAVRA_CLASS(TMapSpace, TSpaceTree)
public:
    static void DescribeClass(TClassBuilder<TMapSpace>& b);

    qint32 Number() const { return m_number; }
    void SetNumber(qint32 v) { m_number = v; }
    QString Abbrev() const { return m_abbrev; }
    // Keeps the first four characters.
    void SetAbbrev(const QString& v) { m_abbrev = v.left(4); }
    bool Selected() const { return m_selected; }
    void SetSelected(bool v) { m_selected = v; }

    // Metres of paper: the size divided by Scale.
    virtual double PageWidth();
    virtual double PageHeight();
    virtual double Scale() const { return 0; }
    virtual void SetScale(double) { }
    virtual TMapSpace* TopMapSpace() { return nullptr; }
    virtual TMapSpace* BottomMapSpace() { return nullptr; }
    virtual TMapSpace* LeftMapSpace() { return nullptr; }
    virtual TMapSpace* RightMapSpace() { return nullptr; }
    virtual QString TopMSName() { return QString(); }
    virtual QString BottomMSName() { return QString(); }
    virtual QString LeftMSName() { return QString(); }
    virtual QString RightMSName() { return QString(); }
    virtual QString TopMSFullName() { return QString(); }
    virtual QString BottomMSFullName() { return QString(); }
    virtual QString LeftMSFullName() { return QString(); }
    virtual QString RightMSFullName() { return QString(); }
    // The nearest root of the state-map series among the space and its
    // owners.
    virtual TSMO* SMO();
    // A new space of the same class with the rectangle, index, name,
    // abbreviation and number, and its detail made; the caller owns it.
    virtual TMapSpace* SelfCopyWithDetail();
    // The 1:50000 sheet's name among the space and its owners, two blanks
    // and ColRowText; empty without such a sheet.
    virtual QString FullName();
    virtual QString ColRowText() { return QString(); }
    virtual void MakeDetail() { }

    // The space-tree record, then the number, abbreviation, selection and
    // scale.
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

protected:
    // The bare copy with the rectangle, index, name, abbreviation, number.
    TMapSpace* BareCopy();

private:
    qint32 m_number = 0;
    QString m_abbrev;
    bool m_selected = false;
};

// The user's own sheet, of any size, with a scale set freely.
class TUserMapSpace : public TMapSpace {
    KAVRA_CLASS(TUserMapSpace, TMapSpace)
public:
    static void DescribeClass(TClassBuilder<TUserMapSpace>&) { }
    double Scale() const override { return m_scale; }
    void SetScale(double v) override { m_scale = v; }

private:
    double m_scale = 0;
};

// A sheet of the national base map, described by its child "ZM".
class TZMSpace : public TMapSpace {
    KAVRA_CLASS(TZMSpace, TMapSpace)
public:
    static void DescribeClass(TClassBuilder<TZMSpace>& b);

    // The child "ZM", found or made on first use.
    TMapsZM* ZM();
    // Takes the scale, the selections (through the selectors, so the corners
    // are computed again), colour, pen width and style of the given object.
    void SetZM(TMapsZM* zm);
    double Scale() const override;
    void SetScale(double v) override;
    double Angle() const;
    double RAngle() const { return -Angle(); }

private:
    quint32 m_zm = 0;
};

void RegisterMapSpaceClasses();
