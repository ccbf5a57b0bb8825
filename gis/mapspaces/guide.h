#pragma once
// The map-sheet guide: a state-map sheet tree built of guide pages that
// also carries a vector drawing, the user's own map spaces and the
// base-map sheet system.
#include "gis/mapspaces/smo.h"

class TMapsZM;
class TValueReader;
class TValueWriter;

class TVectors : public TOwnerEntity {
    KAVRA_CLASS(TVectors, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TVectors>&) { }
};

class TUserMapSpaces : public TRectEntity {
    KAVRA_CLASS(TUserMapSpaces, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TUserMapSpaces>&) { }
};

class TGuidePage_2 : public TSMO_2 {
    KAVRA_CLASS(TGuidePage_2, TSMO_2)
public:
    static void DescribeClass(TClassBuilder<TGuidePage_2>&) { }
};

class TGuidePage_5 : public TSMO_5 {
    KAVRA_CLASS(TGuidePage_5, TSMO_5)
public:
    static void DescribeClass(TClassBuilder<TGuidePage_5>& b);
    TSMO_2* Create_SMO_2() override { return new TGuidePage_2(); }
    // The abbreviation followed by the column and row.
    QString FileName() const { return Abbrev() + QString::number(Col()) + QString::number(Row()); }
    // Frees the child sheets not selected and the columns left empty.
    void FreeUnselected();
};

class TGuidePage_10 : public TSMO_10 {
    KAVRA_CLASS(TGuidePage_10, TSMO_10)
public:
    static void DescribeClass(TClassBuilder<TGuidePage_10>&) { }
    TSMO_5* Create_SMO_5() override { return new TGuidePage_5(); }
    void FreeUnselected();
};

class TGuidePage_25 : public TSMO_25 {
    KAVRA_CLASS(TGuidePage_25, TSMO_25)
public:
    static void DescribeClass(TClassBuilder<TGuidePage_25>&) { }
};

class TGuidePage_50 : public TSMO_50 {
    KAVRA_CLASS(TGuidePage_50, TSMO_50)
public:
    static void DescribeClass(TClassBuilder<TGuidePage_50>&) { }
    TSMO_10* Create_SMO_10() override { return new TGuidePage_10(); }
    TSMO_25* Create_SMO_25() override { return new TGuidePage_25(); }
};

class TGuide : public TSMO {
    KAVRA_CLASS(TGuide, TSMO)
public:
    static void DescribeClass(TClassBuilder<TGuide>& b);
    TGuide();

    TSMO_50* Create_SMO_50() override { return new TGuidePage_50(); }
    // Reading either makes the guide's parts and puts them in order.
    TVectors* Vectors();
    TUserMapSpaces* UserMapSpaces();
    bool HasVectors();
    bool HasUserMapSpaces();
    TMapsZM* ZM();
    TZMSpace* ZMSpace();

    // The 1:50000 sheets from "MAPLSMO.txt" beside the program.
    void CreateByStandardScript();
    void CreateByRasters() { CreateByStandardScript(); }
    void AddUserMapSpace(TMapSpace* space);
    // The last user map space holding the point, or none.
    TMapSpace* GetUserMapSpace(double x, double y);
    // With all, every sheet first frees its own empty spaces: the pages of
    // 1:10000 and 1:5000 those not selected.
    void FreeEmptySpacesAll(bool all);

    // The sheet tree's record, then the vectors and the user map spaces
    // (-1 for a part the guide does not have yet).
    void Save(TValueWriter& writer) override;
    // The same order. A vectors part read back as another class gives its
    // children to a new TVectors of the same name, the old one freed, once
    // the guide's parts are asked for.
    void Load(TValueReader& reader, TEntity* index) override;

private:
    void Arrange();
    // The vectors part when it is of another class: replaced by a TVectors.
    void ReplaceForeignVectors();
    template <class T> T* FindChild(const QString& name);
};

void RegisterGuideClasses();
