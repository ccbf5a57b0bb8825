/*
 * Six in-memory repairs of one compartment, plus the function that lists them in the operation
 * table. Each repair walks down from the compartment to its stands, groups and storeys and
 * rewrites designations, texts, species rows or colour marks on the spot. Rows that have to go
 * pass through OdeberZaznam. The repairs share no state and each can run alone; within a repair
 * the order can matter, as where group designations are built from storey designations that must
 * be normalised first.
 */
#include "forest/operations/designations.h"

#include "forest/codes/codenorm.h"
#include "forest/codes/czechtext.h"
#include "forest/operations/optable.h"
#include "forest/operations/recompute.h"
#include "forest/operations/walk.h"
#include "forest/records/areas.h"
#include "forest/records/colourmarks.h"
#include "forest/records/stock.h"

namespace {

const QString kBlank = QStringLiteral(" ");

// Each storey of the group.
template <class F> void ForEachStoreyOf(TPorostniSkupina& g, F&& f)
{
    TEtazMN* storeys = g.EtazMN();
    // The count is read once, so f may change a storey but must not add or remove one.
    const int n = storeys->Count();
    for (int i = 0; i < n; ++i)
        if (TEtaz* e = storeys->At(i)) f(*e);
}

// Every stand group of the stand.
template <class F> void ForEachGroupOf(TPorost& p, F&& f)
{
    TPorostniSkupinaMN* groups = p.PorostniSkupinaMN();
    const int n = groups->Count();
    for (int i = 0; i < n; ++i)
        if (TPorostniSkupina* g = groups->At(i)) f(*g);
}

void LowerCaseStand(TPorost& p) { p.SetPOR(p.POR().toLower()); }

QString WithoutEquals(QString text)
{
    // Takes out each "=", wherever it stands: "=2=" becomes "2", and "x = y" keeps both of its
    // blanks.
    text.remove(QLatin1Char('='));
    return text;
}

// A species or afforestation code compared as it is meant, blanks aside.
QString CodeKey(const QString& code) { return code.trimmed().toUpper(); }

void BlankZeroStoreyMarks(TPorostniSkupina& g)
{
    ForEachStoreyOf(g, [](TEtaz& e) { e.SetETAZ(NormalizeEtazMarkBlankZero(e.ETAZ())); });
}

// The species and afforestation of one storey: "BOR" written "BO ", the
// placeholder species and the afforestation rows without area removed into
// the deleted-children sets.
void CleanStoreySpecies(TEtaz& e)
{
    const QString bor = QStringLiteral("BOR");
    // Written with its trailing blank, three characters wide like the other species codes.
    const QString bo = QStringLiteral("BO ");
    TDrevinaMN* species = e.DrevinaMN();
    for (int i = 0; i < species->Count(); ++i)
        if (TDrevina* d = species->At(i); d && CodeKey(d->DR_ZKR()) == bor) d->SetDR_ZKR(bo);
    // The index moves on only when the row stays, because after a removal the next row slides into
    // the same place. A row that OdeberZaznam declines falls through to the increment, so the loop
    // still ends.
    for (int i = 0; i < species->Count();) {
        TDrevina* d = species->At(i);
        const QString code = d ? CodeKey(d->DR_ZKR()) : QString();
        if (d && (code == QLatin1String("000") || code == QLatin1String("???")) && OdeberZaznam(d)) continue;
        ++i;
    }
    TZalesneniMN* rows = e.ZalesneniMN();
    for (int i = 0; i < rows->Count(); ++i)
        if (TZalesneni* z = rows->At(i); z && CodeKey(z->Texts().Get(TZalesneni_FZAL_DR)) == bor)
            z->SetPropertyStringByName(QStringLiteral("ZAL_DR"), bo);
    for (int i = 0; i < rows->Count();) {
        TZalesneni* z = rows->At(i);
        // The comparison is negated so that NaN, which fails every comparison, is removed too:
        // 0.0009 goes, 0.001 stays.
        if (z && !(z->m_c.FZAL_P >= 0.001) && OdeberZaznam(z)) continue;  // NaN counts as no area
        ++i;
    }
}

// The stand's categories become "10" alone. The old rows go into the
// deleted-children set, so the next save deletes their stored rows instead
// of keeping them beside the new one.
void CategoriesTen(TPorost& p)
{
    const QString ten = QStringLiteral("10");
    TKategorie1MN* set = p.Kategorie1Mn();
    // A stand that already has just "10" is left alone, so a second run does not delete and
    // recreate its row.
    if (set->KategorieVcetnePrekryvu() == ten) return;
    // Backwards, so that removing row i does not shift the rows still to be visited.
    for (int i = set->Count() - 1; i >= 0; --i)
        if (TKategorie1* k = set->At(i)) OdeberZaznam(k);
    set->SetNovaKategorieVcetnePrekryvu(ten);
}

// Aqua marks a property as an entered value; Plain takes that mark away again.
void Aqua(TObecnyLesniPrvek* e, const char* property) { SetBarva(e, QString::fromLatin1(property), clAqua); }
void Plain(TObecnyLesniPrvek* e, const char* property)
{
    SetBarva(e, QString::fromLatin1(property), clInfoBk);
}

}  // namespace

void UberNulyVPSK(TOddeleni& o)
{
    ForEachStandGroup(o, [](TPorostniSkupina& g) {
        QString s = g.PSK();
        // The zero is replaced, not cut out, and only at the very start: "01" becomes " 1 " once
        // normalised, while "3a/04" keeps its inner zero.
        if (s.startsWith(QLatin1Char('0'))) s[0] = kBlank[0];
        g.SetPSK(NormalizePSKMark(s));
        BlankZeroStoreyMarks(g);
    });
}

void Uber0vOznPSK(TOddeleni& o)
{
    ForEachStandGroup(o, [](TPorostniSkupina& g) {
        // The storeys must come first, since the group's designation is put together from them:
        // "02a" and "5b" become " 2a" and " 5b", which give " 5b/ 2a".
        BlankZeroStoreyMarks(g);
        g.SetPSK(PSKzEtazi3(&g));
    });
}

void OpravDrevinyAOznaceni(TOddeleni& o)
{
    TDilecMN* parts = o.DilecMN();
    const int n = parts->Count();
    for (int i = 0; i < n; ++i)
        if (TDilec* d = parts->At(i)) d->SetDIL(QStringLiteral("A"));
    ForEachStand(o, [](TPorost& p) { LowerCaseStand(p); });
    ForEachStorey(o, [](TEtaz& e) { CleanStoreySpecies(e); });
}

void OpravTextyZKodu852(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        LowerCaseStand(p);
        p.Texts().Set(TPorost_FPOR_TEXT, DecodeHexCzechLetters(p.Texts().Get(TPorost_FPOR_TEXT)));
        ForEachGroupOf(p, [](TPorostniSkupina& g) {
            g.Texts().Set(
                TPorostniSkupina_FPSK_TEXT, DecodeHexCzechLetters(g.Texts().Get(TPorostniSkupina_FPSK_TEXT)));
        });
    });
}

void OdstranRovnitka(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        LowerCaseStand(p);
        p.Texts().Set(TPorost_FPOR_TEXT, WithoutEquals(p.Texts().Get(TPorost_FPOR_TEXT)));
        ForEachGroupOf(p, [](TPorostniSkupina& g) {
            // Designations go through their setters, which normalise them; the free texts are
            // written straight into their columns.
            g.SetPSK(WithoutEquals(g.PSK()));
            g.Texts().Set(
                TPorostniSkupina_FPSK_TEXT, WithoutEquals(g.Texts().Get(TPorostniSkupina_FPSK_TEXT)));
            ForEachStoreyOf(g, [](TEtaz& e) { e.SetETAZ(WithoutEquals(e.ETAZ())); });
        });
    });
}

void UpravZTabletu(TOddeleni& o)
{
    // The object has a name so that it lasts until the function returns; an unnamed one would be
    // gone before the stocks below are computed.
    TStockOverBarkScope overBark;
    Aqua(&o, "ODD");
    TDilecMN* parts = o.DilecMN();
    const int n = parts->Count();
    for (int i = 0; i < n; ++i)
        if (TDilec* d = parts->At(i)) Aqua(d, "DIL");
    ForEachStand(o, [](TPorost& p) {
        Aqua(&p, "POR");
        CategoriesTen(p);
    });
    ForEachStorey(o, [](TEtaz& e) {
        TEtazCols& c = e.m_c;
        // The surveyed area is overwritten, and its mark is taken off so that the 1 ha does not
        // pass for an entered value.
        c.FETAZ_PS = 1.0;
        Plain(&e, "ETAZ_PS");
        Aqua(&e, "VEK");
        Aqua(&e, "ZAKM");
        // Negated again, so a missing (NaN) area counts as none. A count of 2 without area gets 1
        // ha; an area of 0.4 is kept, and without a count nothing changes.
        if (c.FTV_POC > 0 && !(c.FTV_P >= 0.0001)) c.FTV_P = 1.0;
        if (c.FPRO_POC > 0 && !(c.FPRO_P >= 0.0001)) c.FPRO_P = 1.0;
        Plain(&e, "TO_P_TAX");
        Plain(&e, "TV_P_TAX");
        Plain(&e, "ZAL_P_TAX");
        TDrevinaMN* species = e.DrevinaMN();
        const int ns = species->Count();
        for (int i = 0; i < ns; ++i) {
            TDrevina* d = species->At(i);
            if (!d) continue;
            Aqua(d, "DR_ZKR");
            Aqua(d, "ZAST");
            Aqua(d, "VYSKA");
            Aqua(d, "TLOUSTKA");
            // Share is in per cent and stocking in tenths: 305 in the table, share 60 and stocking
            // 8 give 305 * 60 / 100 * 8 / 10 = 146.4, stored as 146. The cast keeps the product in
            // floating point. A stocking of 0 makes it 0.
            d->m_c.FDR_ZAS_HA2
                = NonNegativeStock(double(d->m_c.FZAS_TAB_HA2) * d->m_c.FZAST / 100 * c.FZAKM / 10);
        }
    });
}

void AddDesignationOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Opravy označení a importovaných dat");
    // The stored lambda copies the function pointer, so it stays valid after this call, while t
    // and family are used only during it. Operations are looked up by name, so a renamed one is no
    // longer found under its old name.
    auto add = [&](const char* name, const char* caption, void (*f)(TOddeleni&)) {
        t.push_back({QString::fromLatin1(name), QString::fromUtf8(caption), family, {}, TOperationKind::Edit,
            false, [f](TOddeleni& o, TOperationArgs&) { f(o); }});
    };
    add("UberNulyVPSK", "Uber nuly v označení skupin a etáží", UberNulyVPSK);
    add("Uber0vOznPSK", "Uber nuly v označení etáží a skupinu označ podle etáží", Uber0vOznPSK);
    add("OpravDrevinyAOznaceni", "Oprav dřeviny a označení dílců a porostů", OpravDrevinyAOznaceni);
    add("OpravTextyZKodu852", "Oprav texty z kódu 852", OpravTextyZKodu852);
    add("OdstranRovnitka", "Odstraň rovnítka z označení a poznámek", OdstranRovnitka);
    add("UpravZTabletu", "Uprav oddělení z tabletu", UpravZTabletu);
}
