/*
 * Composes short texts about storeys, species and damage rows, and copies description records into
 * the text of stands. The storey functions walk the species through one shared helper, and a
 * storey's place code is gathered by climbing its owners. Damage extents are kept in percent while
 * the xml columns and POSKOZ_R10 speak in tens, so their writers multiply by 10 and share one
 * clamped store. Most functions work on the object they are given without a null test; the stand
 * descriptions are the exception.
 */
#include "forest/records/descriptions.h"

#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/records/multivalue.h"
#include "forest/records/records.h"
#include "platform/encoding/codepage.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <limits>

namespace dx::desc {

namespace {

QString Num(qint64 v) { return QString::number(v); }

// The species of a storey in set order (rows of other classes skipped).
template <class F> void ForEachSpecies(TEtaz* e, F&& f)
{
    TDrevinaMN* set = e->DrevinaMN();
    for (int i = 0; i < set->Count(); ++i)
        if (TDrevina* d = set->At(i)) f(d);
}

int DamageCount(TDrevina* d)
{
    int n = 0;
    TPoskozeniMN* set = d->PoskozeniMN();
    for (int i = 0; i < set->Count(); ++i)
        if (set->At(i)) ++n;
    return n;
}

QString SpeciesCode(TDrevina* d) { return d->GetPropertyStringByName(QStringLiteral("DR_ZKR")); }

// Sums and products are formed in 64 bits and brought into range here, so too large a value ends
// at the qint32 limit instead of wrapping round.
qint32 Clamped(qint64 v)
{
    return qint32(
        std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// A damage row's extent stored as a number of percent.
void StoreExtent(TPoskozeni* p, qint64 percent)
{
    p->SetPropertyLongIntByName(QStringLiteral("POSKOZ_R"), Clamped(percent));
}

// The property is a published column name read from each damage row, so a derived text such as
// POSKOZ_ciselne can be joined like a stored one.
QString JoinDamage(TDrevina* d, const char* property, const char* separator)
{
    return d->PoskozeniMN()->ZaSebouStr(QString::fromLatin1(property), QString::fromLatin1(separator));
}

}  // namespace

// ---- storey texts -----------------------------------------------------------------------

QString PopisZast(TEtaz* e)
{
    QStringList parts;
    // Species SM with 70 and BK with 30 give "SM70, BK30".
    ForEachSpecies(e, [&](TDrevina* d) { parts << SpeciesCode(d) + Num(d->m_c.FZAST); });
    return parts.join(QStringLiteral(", "));
}

QString ETAZzkrPopis(TEtaz* e)
{
    // The head ends in a blank and each species begins with one, so two blanks stand before the
    // first species: "V80Z9  SM 70%D25H22".
    QString t
        = QStringLiteral("V") + Num(e->m_c.FVEK) + QStringLiteral("Z") + Num(e->m_c.FZAKM) + QLatin1Char(' ');
    ForEachSpecies(e, [&](TDrevina* d) {
        t += QLatin1Char(' ') + SpeciesCode(d) + QLatin1Char(' ') + Num(d->m_c.FZAST) + QStringLiteral("%D")
            + Num(d->m_c.FTLOUSTKA) + QLatin1Char('H') + Num(d->m_c.FVYSKA);
    });
    return t;
}

QString TAG_NPN(TEtaz* e)
{
    // Each owner is sought only if the one below it was found. A missing level leaves 0 for a
    // number and nothing for a text, so a storey without a group gives "0_0_" and its own label. A
    // full chain gives for example "501_7Aa1_1".
    TPorostniSkupina* g = e->OwnerPorostniSkupina();
    TPorost* p = g ? g->OwnerPorost() : nullptr;
    TDilec* dil = p ? p->OwnerDilec() : nullptr;
    TOddeleni* odd = dil ? dil->OwnerOddeleni() : nullptr;
    QString t = Num(odd ? odd->OwnerLHC_KOD() : 0);
    t += QLatin1Char('_') + Num(odd ? odd->ODD() : 0);
    t += dil ? dil->DIL() : QString();
    t += p ? p->POR() : QString();
    t += g ? RemoveSpaces(g->PSK()) : QString();
    t += QLatin1Char('_') + RemoveSpaces(e->ETAZ());
    return t;
}

qint32 PocetRadkuDrevVcetnePoskozeni(TEtaz* e)
{
    qint64 n = 0;
    // The first damage shares the line of its species and each further one takes a line more: no
    // damage or one gives 1 line, three give 3.
    ForEachSpecies(e, [&](TDrevina* d) { n += 1 + std::max(0, DamageCount(d) - 1); });
    return Clamped(n);
}

qint32 PocetPoskozeniVEtazi(TEtaz* e)
{
    qint64 n = 0;
    ForEachSpecies(e, [&](TDrevina* d) { n += DamageCount(d); });
    return Clamped(n);
}

TEtaz* DvoumistnaEtaz(TPorostniSkupina* g)
{
    TEtazMN* set = g->EtazMN();
    TEtaz* first = nullptr;
    TEtaz* last = nullptr;
    for (int i = 0; i < set->Count(); ++i) {
        TEtaz* e = set->At(i);
        if (!e) continue;
        if (!first) first = e;
        // Overwritten on each hit, so the last label longer than one character wins: "1", "12",
        // "2", "21" gives "21". With "1" and "2" alone the first storey is returned, and an empty
        // group gives null.
        if (RemoveSpaces(e->ETAZ()).size() > 1) last = e;
    }
    return last ? last : first;
}

// ---- damage texts -----------------------------------------------------------------------

QString POSKOZ_Slovne(TPoskozeni* p)
{
    return p->GetPropertyStringByName(QStringLiteral("POSKOZ_D_nazev")) + QStringLiteral(" -")
        + Num(p->m_c.FPOSKOZ_R) + QLatin1Char('%');
}

QString POSKOZ_ciselne(TPoskozeni* p)
{
    return Num(p->m_c.FPOSKOZ_D) + QLatin1Char('-') + Num(p->m_c.FPOSKOZ_R) + QLatin1Char('%');
}

qint32 POSKOZ_R10(TPoskozeni* p)
{
    // Divided as a floating-point number so that rounding sees the fraction. 34 gives 3; 4 rounds
    // to 0 and is raised to 1, so the result is not 0.
    const qint32 tens = RoundHalfEven(p->m_c.FPOSKOZ_R / 10.0);
    return tens == 0 ? 1 : tens;
}

void WritePOSKOZ_R10(TElement* record, const TColumnDef&, const TPropValue& value)
{
    // 3 is stored as 30. The units do not survive a read and a write back: 34 reads as 3 and
    // returns as 30.
    StoreExtent(static_cast<TPoskozeni*>(record), PropValueOrdinal(value) * 10);
}

TPropValue ReadPOSKOZ_D_xml(TElement* record, const TColumnDef&)
{
    const qint32 kind = static_cast<TPoskozeni*>(record)->m_c.FPOSKOZ_D;
    return TPropValue(kind == 0 ? QString() : Num(kind));
}

void WritePOSKOZ_D_xml(TElement* record, const TColumnDef&, const TPropValue& value)
{
    // Through the key column: the row is renamed after its new kind.
    record->SetPropertyLongIntByName(QStringLiteral("POSKOZ_D"), DigitsAsNumber(PropValueString(value)));
}

TPropValue ReadPOSKOZ_R_xml(TElement* record, const TColumnDef&)
{
    auto* p = static_cast<TPoskozeni*>(record);
    // Zero has to be caught before POSKOZ_R10, which would turn it into 1; no extent is shown as
    // an empty text.
    return TPropValue(p->m_c.FPOSKOZ_R == 0 ? QString() : Num(POSKOZ_R10(p)));
}

void WritePOSKOZ_R_xml(TElement* record, const TColumnDef&, const TPropValue& value)
{
    // Widened before the multiplication, so a large number reaches the clamp instead of
    // overflowing.
    StoreExtent(static_cast<TPoskozeni*>(record), qint64(DigitsAsNumber(PropValueString(value))) * 10);
}

QString Poskozeni_Slovne_Prelamane(TDrevina* d) { return JoinDamage(d, "POSKOZ_Slovne", "@$&"); }
QString Poskozeni_Ciselne_Prelamane(TDrevina* d) { return JoinDamage(d, "POSKOZ_ciselne", "@$&"); }
QString Poskozeni_Ciselne_sMezerou(TDrevina* d) { return JoinDamage(d, "POSKOZ_ciselne", " "); }

// ---- stand descriptions -----------------------------------------------------------------

QString PopisRadek(const TOwPopisText& record, int n)
{
    // Radek keeps to the line: its length byte is taken as 88 at most.
    return dx::encoding::fromCodePage(record.Radek(n), "CP1250");
}

void doplnTLHPopisyPorostu(TOddeleni* odd, TOwPopisTextMN* records)
{
    if (!odd || !records) return;
    auto label = [](int line) {
        switch (line) {
        case 2:
            return QStringLiteral("Popis porostu: ");
        case 5:
            return QStringLiteral("Zdravotní stav: ");
        case 6:
            return QStringLiteral("Plán hosp.opatření: ");
        case 8:
            return QStringLiteral("Perspektivní záměr: ");
        default:
            return QString(22, QLatin1Char(' '));
        }
    };
    const qint32 number = odd->ODD();
    TDilecMN* dilce = odd->DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* dil = dilce->At(i);
        if (!dil) continue;
        TPorostMN* stands = dil->PorostMN();
        for (int j = 0; j < stands->Count(); ++j) {
            TPorost* p = stands->At(j);
            if (!p) continue;
            // Looked up afresh for every stand: nothing found for an earlier
            // sub-compartment is used here.
            TOwPopisText* found = nullptr;
            for (int k = 0; k < records->Count(); ++k) {
                TOwPopisText* r = records->At(k);
                // A record belongs to a compartment number and a sub-compartment, so the stands of
                // one sub-compartment all receive the same record.
                if (!r || r->ODD() != number || r->PORDIL() != dil->DIL()) continue;
                if (!found) {
                    found = r;
                    continue;
                }
                // The first match is kept. Each further one is reported for each stand, so three
                // matching records give two messages per stand.
                dx::ui::ui().message(QStringLiteral("Pro porost ") + p->CeleOznaceni()
                    + QStringLiteral(" se vyskytuje více textů."));
            }
            // A stand without a record keeps its text untouched.
            if (!found) continue;
            // Starts from the text the stand already has, so a second call would append the same
            // lines again.
            QString text = p->GetPropertyStringByName(QStringLiteral("POR_TEXT"));
            for (int line = 2; line <= TOwPopisText::kLines; ++line)
                text += label(line) + PopisRadek(*found, line);
            p->SetPropertyStringByName(QStringLiteral("POR_TEXT"), text);
        }
    }
}

}  // namespace dx::desc
