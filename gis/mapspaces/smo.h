#pragma once
// The derived state map: rectangular sheets in S-JTSK at 1:50000 (25 x 20
// km, named in the sheet list "MAPLSMO.TXT"), their quarters at 1:25000,
// 1:10000 sheets of 5 x 4 km, 1:5000 sheets of 2.5 x 2 km and 1:2000
// sheets of 1.25 x 1 km, built as a tree of map spaces on demand. The root
// TSMO loads the 1:50000 sheets and answers the sheets and names at a
// point; every sheet knows its neighbours.
//
// Inside a 1:50000 sheet the 1:5000 columns c (0-9) are counted from the
// east edge westwards and the rows r (0-9) from the north edge southwards.
#include "gis/mapspaces/mapspace.h"

class TWCS;
class TSMO_5;
class TSMO_10;
class TSMO_25;
class TSMO_50;

class TSMO_2 : public TMapSpace {
    KAVRA_CLASS(TSMO_2, TMapSpace)
public:
    static void DescribeClass(TClassBuilder<TSMO_2>& b);

    qint32 Col() const { return m_col; }
    void SetCol(qint32 v) { m_col = v; }
    qint32 Row() const { return m_row; }
    void SetRow(qint32 v) { m_row = v; }

    double Scale() const override { return SheetScale(); }
    TMapSpace* TopMapSpace() override { return Neighbour(0, 1); }
    TMapSpace* BottomMapSpace() override { return Neighbour(0, -1); }
    TMapSpace* LeftMapSpace() override { return Neighbour(-1, 0); }
    TMapSpace* RightMapSpace() override { return Neighbour(1, 0); }
    QString TopMSName() override { return NeighbourName(0, 1, false); }
    QString BottomMSName() override { return NeighbourName(0, -1, false); }
    QString LeftMSName() override { return NeighbourName(-1, 0, false); }
    QString RightMSName() override { return NeighbourName(1, 0, false); }
    QString TopMSFullName() override { return NeighbourName(0, 1, true); }
    QString BottomMSFullName() override { return NeighbourName(0, -1, true); }
    QString LeftMSFullName() override { return NeighbourName(-1, 0, true); }
    QString RightMSFullName() override { return NeighbourName(1, 0, true); }
    QString ColRowText() override;

    // The scale of the class and its sheet size in metres.
    virtual int SheetScale() const { return 2000; }
    virtual double SheetWidth() const { return 1250; }
    virtual double SheetHeight() const { return 1000; }

    // The map-space record, then the column and row.
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

protected:
    TMapSpace* Neighbour(int dx, int dy);
    QString NeighbourName(int dx, int dy, bool full);

private:
    qint32 m_col = 0;
    qint32 m_row = 0;
};

class TSMO_5 : public TSMO_2 {
    KAVRA_CLASS(TSMO_5, TSMO_2)
public:
    static void DescribeClass(TClassBuilder<TSMO_5>&) { }
    int SheetScale() const override { return 5000; }
    double SheetWidth() const override { return 2500; }
    double SheetHeight() const override { return 2000; }
    QString ColRowText() override;
    TMapSpace* SelfCopyWithDetail() override;
    void MakeDetail() override;

    virtual TSMO_2* Create_SMO_2() { return new TSMO_2(); }
    TSMO_2* Get_SMO_2_ByCR(int aCol, int aRow);
    TSMO_2* Add_SMO_2_ByCR(int aCol, int aRow);

    // Col and Row a second time after the record of the 1:2000 sheet.
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;
};

class TSMO_10 : public TSMO_5 {
    KAVRA_CLASS(TSMO_10, TSMO_5)
public:
    static void DescribeClass(TClassBuilder<TSMO_10>&) { }
    int SheetScale() const override { return 10000; }
    double SheetWidth() const override { return 5000; }
    double SheetHeight() const override { return 4000; }
    void MakeDetail() override;

    virtual TSMO_5* Create_SMO_5() { return new TSMO_5(); }
    // Column and row inside the 1:50000 sheet.
    TSMO_5* Get_SMO_5_ByCR(int aCol, int aRow);
    TSMO_5* Add_SMO_5_ByCR(int aCol, int aRow);
};

class TSMO_25 : public TSMO_5 {
    KAVRA_CLASS(TSMO_25, TSMO_5)
public:
    static void DescribeClass(TClassBuilder<TSMO_25>&) { }
    int SheetScale() const override { return 25000; }
    double SheetWidth() const override { return 12500; }
    double SheetHeight() const override { return 10000; }
    QString ColRowText() override;
    TMapSpace* SelfCopyWithDetail() override;
    // The 1:5000 sheets it covers, taken from its 1:50000 sheet.
    virtual void Make5Detail();
};

class TSMO_50 : public TSMO_10 {
    KAVRA_CLASS(TSMO_50, TSMO_10)
public:
    static void DescribeClass(TClassBuilder<TSMO_50>& b);
    int SheetScale() const override { return 50000; }
    double SheetWidth() const override { return 25000; }
    double SheetHeight() const override { return 20000; }
    QString ColRowText() override { return QString(); }
    void MakeDetail() override;

    virtual TSMO_10* Create_SMO_10() { return new TSMO_10(); }
    virtual TSMO_25* Create_SMO_25() { return new TSMO_25(); }
    virtual void Make10Detail();
    virtual void Make25Detail();
    virtual TMapSpace* SelfCopyWithDetail10();
    virtual TMapSpace* SelfCopyWithDetail25();

    TSMO_10* Get_SMO_10_ByCR(int aCol, int aRow);
    TSMO_10* Add_SMO_10_ByCR(int aCol, int aRow);
    TSMO_5* Get_SMO_5_ByCR(int aCol, int aRow);
    TSMO_5* Add_SMO_5_ByCR(int aCol, int aRow);
    void Add_SMO_10(TSMO_10* sheet);
    TSMO_25* Get_SMO_25_ByCR(int aCol, int aRow);
    TSMO_25* Add_SMO_25_ByNo(int aNo);
    TSMO_25* Add_SMO_25_ByCR(int aCol, int aRow);
    void Add_SMO_25(TSMO_25* sheet);
};

// The root: the 1:50000 sheets of the list and the queries at a point.
class TSMO : public TSMO_50 {
    KAVRA_CLASS(TSMO, TSMO_50)
public:
    static void DescribeClass(TClassBuilder<TSMO>& b);
    TSMO();

    TWCS* DEZ() const;
    void SetDEZ(TWCS* wcs);
    // The root is its own envelope: the caller gets the tree itself, not a
    // copy of its sheets, and must not free it.
    TElement* CreateEnvelope() override { return this; }

    virtual TSMO_50* Create_SMO_50() { return new TSMO_50(); }
    // Reads the sheet list and adds a 1:50000 sheet per data line; a file
    // that cannot be read or a field that is no number raises, the sheets
    // added before staying.
    void Create_SMO_50_ByScript(const QString& aScript);
    // The same from the bytes of a sheet list.
    void Create_SMO_50_FromBytes(const QByteArray& bytes);
    virtual TSMO_50* Add_SMO_50_ByName(int aCol, int aRow, const QString& aAbbrev, const QString& aName);
    virtual void Add_SMO_50(TSMO_50* sheet) { AddSpace(sheet); }
    void Add_SMO_25(TSMO_25* sheet) { AddSpace(sheet); }
    TSMO_5* Add_SMO_5_ByAbbrev(int aCol, int aRow, const QString& aAbbrev);

    TSMO_50* Get_SMO_50_ByName(const QString& aName);
    TSMO_50* Get_SMO_50_ByAbbrev(const QString& aAbbrev);
    TSMO_50* Get_SMO_25_ByAbbrev(const QString& aAbbrev) { return Get_SMO_50_ByAbbrev(aAbbrev); }

    TSMO_50* GetSMO_50(double x, double y);
    TSMO_25* GetSMO_25(double x, double y);
    TSMO_10* GetSMO_10(double x, double y);
    TSMO_5* GetSMO_5(double x, double y);
    TSMO_2* GetSMO_2(double, double) { return nullptr; }
    TMapSpace* GeTUserMapSpace(double x, double y);
    // The sheet of the given scale at a point, the way the neighbours ask.
    TMapSpace* GetSMOByScale(int scale, double x, double y);
    QString GetSMONameByScale(int scale, double x, double y, bool full);

    QString GetSMO_50Name(double x, double y);
    QString GetSMO_25Name(double x, double y);
    QString GetSMO_10Name(double x, double y);
    QString GetSMO_5Name(double x, double y);
    QString GetSMO_2Name(double x, double y);
    QString GetSMO_50FullName(double x, double y);
    QString GetSMO_25FullName(double x, double y);
    QString GetSMO_10FullName(double x, double y);
    QString GetSMO_5FullName(double x, double y);
    QString GetSMO_2FullName(double x, double y);
    void GetSMONamesByCoord(double aX, double aY, QString& name50, QString& name25, QString& name10,
        QString& name5, QString& name2);

    // The sheets that overlap the entity's rectangle, made in every
    // 1:50000 sheet it overlaps.
    void Create10DetailByEntity(TElement* entity);
    void Create5DetailByEntity(TElement* entity);

private:
    quint32 m_wcs = 0;
};

namespace dx::smo {
// The 1:5000 column and row of a point in a 1:50000 sheet.
void LocalColRow(const TDoubleRect& sheet50, double x, double y, int& c, int& r);
// c - 1 for an odd positive c, else c.
int EvenOf(int c);
// The 1:25000 quarter of a 1:5000 column and row.
int QuarterOf(int c, int r);
// The 1:2000 number of a point.
int Number2000(const TDoubleRect& sheet50, int c, int r, double x, double y);
}  // namespace dx::smo

void RegisterStateMapClasses();
