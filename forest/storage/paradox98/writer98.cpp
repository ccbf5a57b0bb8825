/*
 * Writes the records of one compartment into the Paradox tables of a unit, a table row for each
 * record, with further rows for notes and felling proposals. The public save functions hand a row
 * sink to the plan saver; the sink's Write picks the row writer by the record's level, and Begin,
 * Commit and Rollback frame the work in one write batch. The row writers work on the current row
 * of their table, so that row must be added or found before they are called. Most values go
 * through the column maps, and the writers add the few that have rules of their own. The post
 * counter, the post hook, the status sink and the property cache are shared by all saves in the
 * process.
 */
#include "forest/storage/paradox98/writer98.h"

#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/columns.h"
#include "forest/mensuration/species.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/records/stock.h"
#include "forest/storage/paradox98/columns98.h"
#include "forest/storage/paradox98/events.h"
#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/rows.h"
#include "forest/storage/paradox98/upgrades.h"
#include "forest/storage/plan/values.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/tables/writebatch.h"
#include "platform/ui/userinteraction.h"

#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

using dx::tables::TDataSet;
using dx::tables::TDataSetState;
using dx::tables::TField;
using dx::tables::TTable;

namespace {

// The literals hold Czech letters in UTF-8, so they are decoded as such.
QString U(const char* s) { return QString::fromUtf8(s); }

// The function object lives inside the accessor and is built on first use, so it can be set at any
// time, even while other static objects are still being built.
std::function<void(int)>& PostHook()
{
    static std::function<void(int)> hook;
    return hook;
}
std::function<void(const QString&)>& StatusSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}
// Rows posted through PostRow since the last Begin of a save. Deletions and the posts made by
// PostAll are not counted.
int g_posts = 0;

// Without a sink the text is dropped.
void Status(const QString& text)
{
    if (StatusSink()) StatusSink()(text);
}

void Message(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

// A row writer that has told the user why it failed: the save stops there
// and is rolled back, and the user is not told the same thing twice.
class ERowWriteFailed : public Exception {
public:
    using Exception::Exception;
};

// ---- Properties ---------------------------------------------------------------------

const TColumnDef* Column(TElement& r, const char* name)
{
    // Lookups are kept by class and name. A search that found nothing is kept too, as a null
    // pointer, so a property the class lacks is searched for only once.
    static std::map<std::pair<TElementClass, std::string>, const TColumnDef*> cache;
    const auto key = std::make_pair(&r.ClassType(), std::string(name));
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, FindColumn(&r.ClassType(), name)).first;
    return it->second;
}

// The property's value as the record gives it (through its read routine);
// an invalid variant when the class has no such property.
QVariant Prop(TElement& r, const char* name)
{
    // Goes through the column's read routine rather than the bare member, so computed properties
    // give their computed value.
    const TColumnDef* c = Column(r, name);
    if (!c) return {};
    return PlanPropertyVariant(c, dx::detail::ReadColumn(&r, TableOfColumn(c), c));
}
// A property the class lacks gives empty text, 0 or 0.0 in these three, just like an empty value.
// The tests for proposals below therefore read a missing property as nothing planned.
QString PropText(TElement& r, const char* name) { return Prop(r, name).toString(); }
qint64 PropInt(TElement& r, const char* name) { return Prop(r, name).toLongLong(); }
double PropFloat(TElement& r, const char* name) { return Prop(r, name).toDouble(); }

// A class without the property is left alone without an error.
void SetProp(TElement& r, const char* name, const TPropValue& v)
{
    if (const TColumnDef* c = Column(r, name)) WriteColumnValue(&r, c, v);
}

// Zero when rounded to thousandths (halves to even).
bool ZeroAt3(double v) { return std::nearbyint(v * 1000.0) == 0.0; }

// ---- Writing a column map ---------------------------------------------------------

void SetField(TDataSet& t, const QString& column, const QVariant& value)
{
    // A column the table lacks is skipped, which lets one writer serve tables of older and newer
    // layouts. A text column gets the text form of the value, so the number 5 arrives as "5";
    // other columns take the variant as it is.
    if (TField* f = t.FindField(column)) {
        if (f->DataType() == dx::tables::TFieldType::ftString)
            f->SetAsString(value.toString());
        else
            f->SetValue(value);
    }
}
void SetField(TDataSet& t, const char* column, const QVariant& value)
{
    SetField(t, QLatin1String(column), value);
}

// A twin column holds the colour code of the value beside it. Unless the save is made with
// colours, the twin is not touched and keeps what the row already has.
void SetTwin(TDataSet& t, const QString& twin, TObecnyLesniPrvek& r, const QString& key, TVcetneBarev barvy)
{
    if (barvy != VcetneBarvy1) return;
    if (TField* f = t.FindField(twin)) f->SetAsInteger(PlanColourCode(r, key));
}
void SetTwin(TDataSet& t, const char* twin, TObecnyLesniPrvek& r, const char* key, TVcetneBarev barvy)
{
    SetTwin(t, QLatin1String(twin), r, QLatin1String(key), barvy);
}

// Compares without regard to case; a null first name matches nothing, so map entries without a
// column can be passed straight in.
bool Is(const char* a, const char* b) { return a && qstricmp(a, b) == 0; }

// Columns whose value the row writers set themselves (their own rules);
// the map still writes their twins unless noted.
bool WrittenByCode(T98Map map, const T98Column& c)
{
    // An entry that has only a twin has no value for the code to set.
    if (!c.column) return false;
    if (Is(c.column, "ORG_UROVEN1") || Is(c.column, "ORG_UROVEN2") || Is(c.column, "ORG_UROVEN3"))
        return true;
    // KATEGORIE is set by the stand writer, IZVL_STAT from the digits of ZVL_STATUT, and STR_VRS
    // from the storey's group in the park edition.
    if (Is(c.column, "KATEGORIE") || Is(c.column, "IZVL_STAT") || Is(c.column, "STR_VRS")) return true;
    // The area is kept back only in the tending and renewal maps, where ProposalArea gives it to a
    // single species. In the thinning map the same column is written as an ordinary one.
    if ((map == T98Map::NavrhTV || map == T98Map::NavrhTO) && Is(c.column, "N_Plocha")) return true;
    // In the renewal map this column is filled from the species' ZpZadTO, after the colour marker
    // has been put there.
    if (map == T98Map::NavrhTO && Is(c.column, "ZpZadTV")) return true;
    // The kind of a planting row comes from the storey's ZAL_DRUH, not from the planting record.
    if (map == T98Map::NavrhZal && Is(c.column, "N_Druh_vykonu")) return true;
    return false;
}
// Twins written only where the record has what they mark.
bool TwinByCode(const T98Column& c)
{
    // The stand writer sets these twins together with the level columns, for the levels the stand
    // has.
    return c.column
        && (Is(c.column, "ORG_UROVEN1") || Is(c.column, "ORG_UROVEN2") || Is(c.column, "ORG_UROVEN3"));
}

// Writes the map's columns and twins into the table's current row (edit or
// insert mode). Entries with a storey property take it from storey.
void WriteMap(T98Map map, TObecnyLesniPrvek& record, TDataSet& t, TOvr98& m, TVcetneBarev barvy,
    TObecnyLesniPrvek* storey = nullptr)
{
    const T98MapInfo& info = Columns98(map);
    // Only the storey table is probed for PODIL_ET; for the other maps the newer layout is taken
    // as given.
    const bool layout2011 = map != T98Map::Etaz || t.FindField(QStringLiteral("PODIL_ET"));
    // One column of the protection group stands for the whole group. Values and twins are probed
    // apart, since a table may have the first without the second.
    const bool protection = t.FindField(QStringLiteral("EVL_KOD")) != nullptr;
    const bool protectionTwins = t.FindField(QStringLiteral("EVL_KOD_br")) != nullptr;
    for (int i = 0; i < info.count; ++i) {
        const T98Column& c = info.cols[i];
        if (!EditionApplies98(c, m.Edition(), true, layout2011)) continue;
        if ((c.flags & k98Protection) && !protection) continue;
        // A storey entry is skipped whole, value and twin, when the caller gave no storey; falling
        // back to the record would read the property from the wrong class.
        TObecnyLesniPrvek* source = (c.flags & k98Storey) ? storey : &record;
        if (!source) continue;
        // Starts as true so that entries with no column, or with a value set by code, still get
        // their twin. It turns false only when PlanStoredValue gives no value.
        bool valueWritten = true;
        if (c.column && !(c.flags & k98NoWrite) && !WrittenByCode(map, c)) {
            if (t.FindField(QLatin1String(c.column))) {
                // There are three outcomes: no value leaves the column as it stands, a null value
                // clears it, and any other value is written. The write property, when the entry
                // names one, takes precedence over the one used for reading.
                const std::optional<QVariant> v = PlanStoredValue(source, c,
                    Resolve98(&source->ClassType(), c.writeProperty ? c.writeProperty : c.property),
                    PlanNameRules(c), false);
                valueWritten = v.has_value();
                if (valueWritten && v->isNull())
                    t.FieldByName(QLatin1String(c.column)).Clear();
                else if (valueWritten)
                    SetField(t, QLatin1String(c.column), *v);
            }
        }
        if (!c.twin || (c.flags & k98NoTwinWrite) || TwinByCode(c)) continue;
        if ((c.flags & k98Protection) && !protectionTwins) continue;
        // The colour of this column follows its value: if the value was left alone, the old colour
        // stays with it.
        if (Is(c.column, "NP_Z_KOD_2020") && !valueWritten) continue;
        // An entry may name a separate colour key for writing; otherwise the ordinary twin key is
        // used.
        SetTwin(t, c.twin, *source, c.twinWriteKey ? c.twinWriteKey : c.twinKey, barvy);
    }
}

void BeginEdit(TDataSet& t)
{
    // A row already being edited or inserted is kept, so the call can be repeated without losing
    // fields set so far. Otherwise the current row is opened, and an empty table, which has none,
    // raises an error.
    if (t.State() == TDataSetState::dsEdit || t.State() == TDataSetState::dsInsert) return;
    if (t.IsEmpty()) throw Exception(U("Tabulka ") + t.TableName() + U(" nestojí na žádném řádku."));
    t.Edit();
}

// The hook runs after the post and the count, so it sees 1 for the first row. An exception it
// throws leaves the row writer just as a failed post would.
void PostRow(TDataSet& t)
{
    t.Post();
    ++g_posts;
    if (PostHook()) PostHook()(g_posts);
}

// Null counts as 0. Numbers are read as floating point and rounded to the nearest whole, so a
// stored 11.9999 gives 12.
qint64 IntOf(const TField& f) { return f.IsNull() ? 0 : qint64(std::llround(f.AsFloat())); }

// Note lines: consecutive rows of at most 255 characters under the parent
// row, their ID the line number from 0. Rows are inserted with their line
// number at once (a counter value would only be replaced), and lines left
// over from a longer note are deleted. An empty note keeps one empty line.
void WriteNoteLines(TTable& notes, TTable& parent, const QString& text, TObecnyLesniPrvek& r,
    const char* colourKey, TVcetneBarev barvy)
{
    // The table must show only the rows of this parent: the first loop reuses the rows it finds
    // and the second deletes those beyond the last line.
    if (!notes.Active()) notes.Open();
    // An edit still pending is posted before the cursor moves.
    PostIfEditing98(notes);
    // The parent's ID links the lines to it, so the parent's row must already have its identifier.
    const qint64 vazba = IntOf(parent.FieldByName(QStringLiteral("ID")));
    // Rounds up to whole lines of 255 characters: 255 give (255 + 254) / 255 = 1 line and 256 give
    // 510 / 255 = 2. Empty text gives 0, which is raised to 1.
    const int lines = std::max(1, int((text.size() + 254) / 255));
    notes.First();
    for (int line = 0; line < lines; ++line) {
        // Rows of this parent in ID order: the row at this position is the
        // one with the line number or, after its own post, the next one.
        if (notes.Eof() || notes.IsEmpty()) {
            // Only a new row needs the link to the parent; a reused one has it already.
            notes.Insert();
            SetField(notes, "VAZBA", vazba);
        } else {
            notes.Edit();
        }
        SetField(notes, "ID", line);
        SetField(notes, "Poznamka", text.mid(line * 255, 255));
        SetTwin(notes, "Poznamka_br", r, colourKey, barvy);
        PostRow(notes);
        notes.Next();
    }
    // With 2 lines written, rows numbered 2 and above go. After a deletion the next row becomes
    // the current one, so the cursor is moved on only past rows that stay.
    notes.First();
    while (!notes.Eof() && !notes.IsEmpty()) {
        if (IntOf(notes.FieldByName(QStringLiteral("ID"))) >= lines)
            notes.Delete();
        else
            notes.Next();
    }
}

// A null set counts as empty and null members are passed over. The count is read again on each
// turn.
template <class Set, class F> void ForEach(Set* set, F f)
{
    if (!set) return;
    for (int i = 0; i < set->Count(); ++i)
        if (auto* r = set->At(i)) f(*r);
}

}  // namespace

// ---- Row writers ------------------------------------------------------------------------

void SetWriter98PostHook(std::function<void(int)> hook) { PostHook() = std::move(hook); }
// An empty function switches the status texts off.
void SetWriter98StatusSink(std::function<void(const QString&)> sink) { StatusSink() = std::move(sink); }

void WriteOddeleniRowDB98(TOddeleni& odd, TOvr98& m, TVcetneBarev barvy)
{
    TTable& t = m.Table(T98::ODD);
    BeginEdit(t);
    WriteMap(T98Map::Oddeleni, odd, t, m, barvy);
    PostRow(t);
    // Set after the post, so a row that could not be posted leaves the record with its former
    // designation.
    odd.SetPuvodni_oznaceni(QString::number(odd.ODD()));
}

void WriteDilecRowDB98(TDilec& dil, TOvr98& m, TVcetneBarev barvy)
{
    TTable& t = m.Table(T98::DL);
    BeginEdit(t);
    WriteMap(T98Map::Dilec, dil, t, m, barvy);
    PostRow(t);
    // The designation is read back from the row rather than from the record, so it is the text as
    // the table holds it.
    dil.SetPuvodni_oznaceni(t.FieldByName(QStringLiteral("DIL")).AsString());
}

void WritePorostRowDB98(TPorost& por, TOvr98& m, TVcetneBarev barvy)
{
    TTable& t = m.Table(T98::Porost);
    BeginEdit(t);
    WriteMap(T98Map::Porost, por, t, m, barvy);
    // The main category as a number (0 without categories).
    SetField(t, "KATEGORIE", por.Kategorie1Mn()->KATEGORIEint());
    SetTwin(t, "KATEGORIE_br", por, "KATEGORIE", barvy);
    // Organisational levels: each column only when the stand has that level.
    if (TOrg_UrovenMN* levels = por.Org_UrovenMnKdyzJe()) {
        // At most three levels have columns. A level the stand does not have leaves its column and
        // twin as they were.
        static const char* const cols[] = {"ORG_UROVEN1", "ORG_UROVEN2", "ORG_UROVEN3"};
        for (int i = 0; i < 3 && i < levels->Count(); ++i) {
            if (TOrg_Uroven* level = levels->At(i)) {
                SetField(t, cols[i], PropInt(*level, "ORG_UROVEN"));
                SetTwin(
                    t, (QLatin1String(cols[i]) + QStringLiteral("_br")), por, QLatin1String(cols[i]), barvy);
            }
        }
    }
    // The stand's row is posted before its notes, which are linked to it by its ID.
    PostRow(t);
    por.SetPuvodni_oznaceni(t.FieldByName(QStringLiteral("POR")).AsString());
    WriteNoteLines(m.Table(T98::POR_POZN), t, PropText(por, "POR_TEXT"), por, "POR_TEXT_Vse", barvy);
}

void WriteKategorie1RowDB98(TKategorie1& ktg, TOvr98& m, TVcetneBarev barvy)
{
    // On failure the user is told at once which category it was. The exception then thrown carries
    // the same text with the cause in brackets and stops the save.
    try {
        TTable& t = m.Table(T98::PREKRYV1);
        BeginEdit(t);
        WriteMap(T98Map::Prekryv, ktg, t, m, barvy);
        PostRow(t);
        ktg.SetPuvodni_oznaceni(t.FieldByName(QStringLiteral("KTG_STR")).AsString());
    } catch (const std::exception& e) {
        const QString text = U("Chyba při ukládání kategorie : ") + ktg.CeleOznaceni();
        Message(text);
        throw ERowWriteFailed(text + U(" (") + QString::fromUtf8(e.what()) + U(")"));
    }
}

void WriteZvlStRowDB98(TZvlSt& zvl, TOvr98& m, TVcetneBarev barvy)
{
    // The number reached is shown in the error message, so a failed post is reported as step 6 and
    // a failed column map as step 3.
    int step = 1;
    try {
        TTable& t = m.Table(T98::ZvlSt);
        if (!t.Active()) t.Open();
        step = 2;
        BeginEdit(t);
        step = 3;
        WriteMap(T98Map::ZvlSt, zvl, t, m, barvy);
        step = 4;
        if (t.FindField(QStringLiteral("IZVL_STAT"))) {
            bool ok = false;
            // The digits are taken from the ZVL_STATUT already in the row, so this has to follow
            // the map. Text that gives no number is stored as 0.
            const int n = KeepDigits(t.FieldByName(QStringLiteral("ZVL_STATUT")).AsString()).toInt(&ok);
            SetField(t, "IZVL_STAT", ok ? n : 0);
        }
        step = 5;
        zvl.SetPuvodni_oznaceni(t.FieldByName(QStringLiteral("ZVL_STATUT")).AsString());
        step = 6;
        PostRow(t);
        step = 8;
    } catch (const std::exception& e) {
        const QString text
            = U("Chyba \"") + QString::number(step) + U("\" při ukládání ZvlSt : ") + zvl.CeleOznaceni();
        Message(text);
        throw ERowWriteFailed(text + U(" (") + QString::fromUtf8(e.what()) + U(")"));
    }
}

void WritePlosnyCommonDB98(TLesniPlosnyPrvek& rec, TTable& t, TOvr98& m, TVcetneBarev barvy)
{
    // The map is chosen by the record's actual class; whatever is none of the three named classes
    // is written with the map for stand groups. The row is neither opened nor posted here, so the
    // caller must do both.
    const T98Map map = dynamic_cast<TBezlesi*>(&rec) ? T98Map::PlosnyBZL
        : dynamic_cast<TJinyPozemek*>(&rec)          ? T98Map::PlosnyJP
        : dynamic_cast<TOstatni*>(&rec)              ? T98Map::PlosnyOST
                                                     : T98Map::PlosnyPS;
    WriteMap(map, rec, t, m, barvy);
}

namespace {

// Shared by the three kinds of area without a stand. The kind's own map is written first and the
// common one second, within a single edit, so the common map has the last word on a column named
// in both. The new designation is the number in the key column, read after the post.
template <class R>
void WriteAreal(
    R& rec, TOvr98& m, TVcetneBarev barvy, T98 level, T98Map map, const char* key, const char* message)
{
    try {
        TTable& t = m.Table(level);
        BeginEdit(t);
        WriteMap(map, rec, t, m, barvy);
        WritePlosnyCommonDB98(rec, t, m, barvy);
        PostRow(t);
        rec.SetPuvodni_oznaceni(QString::number(IntOf(t.FieldByName(QLatin1String(key)))));
    } catch (const std::exception& e) {
        const QString text = U(message) + rec.CeleOznaceni();
        Message(text);
        throw ERowWriteFailed(text + U(" (") + QString::fromUtf8(e.what()) + U(")"));
    }
}

}  // namespace

void WriteBezlesiRowDB98(TBezlesi& r, TOvr98& m, TVcetneBarev barvy)
{
    WriteAreal(r, m, barvy, T98::BZL, T98Map::Bezlesi, "BZL", "Chyba při ukládání bezlesí : ");
}
void WriteJinyPozemekRowDB98(TJinyPozemek& r, TOvr98& m, TVcetneBarev barvy)
{
    WriteAreal(r, m, barvy, T98::Jine, T98Map::JinyPozemek, "JP", "Chyba při ukládání jiného pozemku : ");
}
void WriteOstatniRowDB98(TOstatni& r, TOvr98& m, TVcetneBarev barvy)
{
    WriteAreal(r, m, barvy, T98::OST, T98Map::Ostatni, "OST", "Chyba při ukládání ostatní plochy : ");
}

void WriteSkupinaRowDB98(TPorostniSkupina& psk, TOvr98& m, TVcetneBarev barvy)
{
    TTable& t = m.Table(T98::SK);
    BeginEdit(t);
    WriteMap(T98Map::Skupina, psk, t, m, barvy);
    WritePlosnyCommonDB98(psk, t, m, barvy);
    // The notes hang on the group's row, which exists since it was added.
    WriteNoteLines(m.Table(T98::PS_POZN), t, PropText(psk, "PSK_TEXT"), psk, "PSK_TEXT", barvy);
    // Opens the row again if it was posted while the notes were written. If it is still being
    // edited this does nothing, and the values set above go out with the post below.
    BeginEdit(t);
    PostRow(t);
    psk.SetPuvodni_oznaceni(t.FieldByName(QStringLiteral("PSK")).AsString());
}

void WriteEtazRowDB98(TEtaz& etaz, TOvr98& m, TVcetneBarev barvy)
{
    // Goes into the error text as "ic=", so a failure can be placed: 3 means the storey's own row,
    // 5 to 7 the thinning row, 8 and 9 the removal of tending and renewal rows.
    int step = 0;
    try {
        TTable& t = m.Table(T98::ETAZ);
        BeginEdit(t);
        step = 1;
        WriteMap(T98Map::Etaz, etaz, t, m, barvy);
        step = 2;
        if (m.Edition().VerzeProPark && t.FindField(QStringLiteral("STR_VRS")))
            if (TPorostniSkupina* psk = etaz.OwnerPorostniSkupina())
                SetField(t, "STR_VRS", PropText(*psk, "STR_VRS"));
        step = 3;
        // The storey's own row is posted before any proposal table is touched.
        PostRow(t);
        etaz.SetPuvodni_oznaceni(t.FieldByName(QStringLiteral("ETAZ")).AsString());
        m.NastavRozsahyNavrhu();
        step = 4;

        // Thinning: one row of kind 12, species "000".
        const double proP = PropFloat(etaz, "PRO_P");
        const QString proNal = PropText(etaz, "PRO_NAL");
        const qint64 proPoc = PropInt(etaz, "PRO_POC");
        TTable& pror = m.Table(T98::Pror);
        TTable& all = m.Table(T98::Navrh1);
        // Any one of the three values is enough for a thinning row. An amount of 0.0004 counts as
        // zero, because 0.4 rounds to 0, while 0.001 does not.
        if (!ZeroAt3(proP) || !proNal.isEmpty() || proPoc != 0) {
            bool found = false;
            // The search is worth making only when a thinning row exists. When it succeeds, the
            // cursor of the proposal table is left on the row to be edited.
            if (pror.Active() && !pror.IsEmpty() && all.Active()) {
                for (all.First(); !all.Eof() && !all.IsEmpty(); all.Next())
                    if (all.FieldByName(QStringLiteral("N_Zkratka_dreviny")).AsString().trimmed()
                            == QLatin1String("000")
                        && IntOf(all.FieldByName(QStringLiteral("N_Druh_vykonu"))) == 12) {
                        found = true;
                        break;
                    }
            }
            step = 5;
            if (found)
                all.Edit();
            else
                PridejNavrh(m);
            step = 6;
            // Species and kind are set on reused rows as well as on new ones; they are the two
            // values by which the search above finds the row at the next save.
            SetField(all, "N_Zkratka_dreviny", QStringLiteral("000"));
            SetField(all, "N_Druh_vykonu", kKindPro98);
            WriteMap(T98Map::NavrhPro, etaz, all, m, barvy);
            step = 7;
            PostRow(all);
        } else if (pror.Active() && !pror.IsEmpty()) {
            // The storey has no thinning any more, so what is stored of it is removed.
            SmazPror(m);
        }
        step = 8;
        // Here proposals are only taken away, when nothing of them is left in the storey. Writing
        // them is the work of WriteDrevinaRowDB98, as they are kept in one row per species.
        TTable& tv = m.Table(T98::NAVRH);
        if (ZeroAt3(PropFloat(etaz, "TV_P")) && PropText(etaz, "TV_NAL").isEmpty()
            && PropInt(etaz, "TV_POC") == 0 && tv.Active() && !tv.IsEmpty())
            SmazTV(m);
        step = 9;
        TTable& to = m.Table(T98::TEZOB);
        // Renewal has no count to test; a reason or a method is enough to keep its rows, though
        // text made up of spaces alone is not.
        if (ZeroAt3(PropFloat(etaz, "TO_P")) && PropText(etaz, "TO_NAL").isEmpty()
            && RemoveSpaces(PropText(etaz, "TO_DUVOD")).isEmpty()
            && RemoveSpaces(PropText(etaz, "TO_ZPUSOB")).isEmpty() && to.Active() && !to.IsEmpty())
            SmazTO(m);
        step = 10;
    } catch (const std::exception& e) {
        const QString text = U("Nemohu uložit etáž \"") + etaz.CeleOznaceni() + U("\" do tabulky DB ic=")
            + QString::number(step);
        Message(text);
        throw ERowWriteFailed(text + U(" (") + QString::fromUtf8(e.what()) + U(")"));
    }
}

void WriteZalesneniRowDB98(TZalesneni& zal, TOvr98& m, TVcetneBarev barvy)
{
    TEtaz* etaz = zal.OwnerEtaz();
    // Holds text only while the column map is being written. The handler can thus tell a failure
    // there from one in opening or posting the row, and shows an additional message for it.
    QString colourStep;
    try {
        TTable& t = m.Table(T98::Navrh1);
        BeginEdit(t);
        // Without an owning storey the kind is empty text, and the storey entries of the map are
        // skipped.
        const QString kind = etaz ? PropText(*etaz, "ZAL_DRUH") : QString();
        SetField(t, "N_Druh_vykonu", DigitsOrZero98(kind).toInt());
        colourStep = QStringLiteral("b10");
        WriteMap(T98Map::NavrhZal, zal, t, m, barvy, etaz);
        colourStep.clear();
        PostRow(t);
        // A planting is identified by the kind of work, so that text becomes its designation.
        zal.SetPuvodni_oznaceni(kind);
    } catch (const std::exception& e) {
        QString text;
        if (!colourStep.isEmpty()) {
            Message(U("Chyba při uložení barev zalesneni ") + colourStep);
            text = U("Chyba při uložení zalesneni ") + zal.CeleOznaceni();
        } else {
            text = U("Chyba při ukládání zalesnění :") + zal.CeleOznaceni();
        }
        Message(text);
        throw ERowWriteFailed(text + U(" (") + QString::fromUtf8(e.what()) + U(")"));
    }
}

namespace {

// Whether any species of the storey carries the storey's proposal area.
bool SomeSpeciesCarries(TEtaz* etaz, bool tending)
{
    // Without a storey the answer is false.
    bool any = false;
    if (etaz)
        ForEach(etaz->DrevinaMN(),
            [&](TDrevina& d) { any |= tending ? d.m_c.FJedinaProTV_P : d.m_c.FJedinaProTO_P; });
    return any;
}

// The storey's proposal area goes to exactly one species row.
double ProposalArea(TDrevina& dr, TEtaz* etaz, bool tending)
{
    // With an area of 2.5 and three species, none of them marked, the first one written takes the
    // mark and gets 2.5; the other two then find a carrier and get 0.0. The sum over the species
    // rows thus stays the storey's area. The mark stays on the species, so later saves give the
    // area to the same one.
    const double area = etaz ? PropFloat(*etaz, tending ? "TV_P" : "TO_P") : 0.0;
    // A reference, so that setting it below marks the species itself.
    bool& carries = tending ? dr.m_c.FJedinaProTV_P : dr.m_c.FJedinaProTO_P;
    if (SomeSpeciesCarries(etaz, tending)) return carries ? area : 0.0;
    // An area of 0.001 or less marks no species and is written as 0.0.
    if (area > 0.001) {
        carries = true;
        return area;
    }
    return 0.0;
}

bool IsBlue(TObecnyLesniPrvek& r, const char* property)
{
    // Both colours count as blue.
    const TColor c = GetBarva(&r, QLatin1String(property));
    return c == clAqua || c == clFuchsia;
}

}  // namespace

void WriteDrevinaRowDB98(TDrevina& dr, TOvr98& m, TVcetneBarev barvy)
{
    // The user is shown just this step; the exception adds the species and the cause.
    QString step = QStringLiteral("0");
    try {
        // Stays in force to the end of the try block, so it covers the species' own map and both
        // proposal maps.
        TStockOverBarkScope stock;
        TEtaz* etaz = dr.OwnerEtaz();
        TTable& t = m.Table(T98::DR);
        BeginEdit(t);
        step = QStringLiteral("1");
        WriteMap(T98Map::Drevina, dr, t, m, barvy);
        step = QStringLiteral("20");
        PostRow(t);
        dr.SetPuvodni_oznaceni(t.FieldByName(QStringLiteral("DR_ZKR")).AsString());
        step = QStringLiteral("30");

        // Tending rows of species that the storey no longer has go.
        TTable& tv = m.Table(T98::NAVRH);
        if (tv.Active() && etaz) {
            QStringList codes;
            // Codes are brought to one form here and again for the table's rows, so a species
            // stored under a synonym is still recognised as present.
            ForEach(etaz->DrevinaMN(), [&](TDrevina& d) { codes << NormalizeSpeciesSynonym(d.DR_ZKR()); });
            tv.First();
            while (!tv.Eof() && !tv.IsEmpty()) {
                const QString code
                    = NormalizeSpeciesSynonym(tv.FieldByName(QStringLiteral("N_Zkratka_dreviny")).AsString());
                if (codes.contains(code)) break;
                const QString kind = tv.FieldByName(QStringLiteral("N_Druh_vykonu")).AsString().trimmed();
                if (kind != QLatin1String("10") && kind != QLatin1String("11") && kind != QLatin1String("0")
                    && !kind.isEmpty())
                    break;
                tv.Delete();
            }
        }
        step = QStringLiteral("40");

        // Tending felling (kind 11).
        const bool tending = etaz
            && (!ZeroAt3(PropFloat(*etaz, "TV_P")) || !PropText(*etaz, "TV_NAL").isEmpty()
                || PropInt(*etaz, "TV_POC") != 0 || PropInt(*etaz, "Etaz_TV") > 0);
        // The row is looked for even when no tending is planned, because a row left from an
        // earlier save must then be deleted. A successful search also makes it the current row,
        // which the edit and the deletion below rely on.
        const bool tvFound = dr.m_c.FId_TV > 0 && nastavTezVychObjID(m, dr.m_c.FId_TV);
        if (tending) {
            step = QStringLiteral("45c");
            if (tvFound) {
                tv.Edit();
            } else {
                PridejNavrhTV(m);
                // The species remembers the identifier of its new row, so the next save edits that
                // row instead of adding another.
                dr.m_c.FId_TV = qint32(IntOf(tv.FieldByName(QStringLiteral("ID"))));
            }
            step = QStringLiteral("50");
            SetField(tv, "N_Druh_vykonu", kKindTV98);
            // Must be asked for once per species row: the call may mark this species as the one
            // carrying the storey's area.
            SetField(tv, "N_Plocha", ProposalArea(dr, etaz, true));
            step = QStringLiteral("60");
            WriteMap(T98Map::NavrhTV, dr, tv, m, barvy, etaz);
            PostRow(tv);
        } else if (tvFound) {
            // The storey has no tending now, so this species' row goes.
            tv.Delete();
        }
        step = QStringLiteral("70");

        // Renewal felling (kind 10).
        TTable& to = m.Table(T98::TEZOB);
        // From here on a true result also means that there is a storey; the code after the early
        // return uses it without a further check.
        const bool renewal = etaz
            && (!ZeroAt3(PropFloat(*etaz, "TO_P")) || !PropText(*etaz, "TO_NAL").isEmpty()
                || !RemoveSpaces(PropText(*etaz, "TO_DUVOD")).isEmpty()
                || !RemoveSpaces(PropText(*etaz, "TO_ZPUSOB")).isEmpty() || PropInt(*etaz, "Etaz_TO") > 0);
        // As with tending, the row is looked for in either case, so that one no longer wanted can
        // be deleted.
        const bool toFound = dr.m_c.FId_TO > 0 && nastavTezObnObjID(m, dr.m_c.FId_TO);
        if (!renewal) {
            if (toFound) to.Delete();
            // Nothing follows for a species without renewal; its own row is already posted.
            return;
        }
        step = QStringLiteral("80");
        if (toFound) {
            to.Edit();
        } else {
            PridejNavrhTO(m);
            dr.m_c.FId_TO = qint32(IntOf(to.FieldByName(QStringLiteral("ID"))));
        }
        step = QStringLiteral("90");
        if (barvy == VcetneBarvy1) {
            // The colour marker the reader turns back into marks.
            QString marker = QStringLiteral("1");
            // The marker is "1" when the storey's TO_P_TAX is not blue. When it is blue, the
            // marker is "2" if the species' DR_TO is blue too and "3" if not.
            if (IsBlue(*etaz, "TO_P_TAX"))
                marker = IsBlue(dr, "DR_TO") ? QStringLiteral("2") : QStringLiteral("3");
            // The marker goes through the record: the ZpZadTV column is filled from this property
            // below. As this changes the species, its earlier value is among those put back after
            // a failed save.
            SetProp(dr, "ZpZadTO", TPropValue(marker));
        }
        SetField(to, "N_Druh_vykonu", kKindTO98);
        SetField(to, "N_Plocha", ProposalArea(dr, etaz, false));
        // Outside the colour condition, so a save without colours writes the value the species
        // already had.
        SetField(to, "ZpZadTV", PropText(dr, "ZpZadTO"));
        step = QStringLiteral("100");
        WriteMap(T98Map::NavrhTO, dr, to, m, barvy, etaz);
        PostRow(to);
        step = QStringLiteral("103");
    } catch (const std::exception& e) {
        Message(step);
        throw ERowWriteFailed(U("Chyba při ukládání dřeviny ") + dr.CeleOznaceni() + U(" (krok ") + step
            + U("): ") + QString::fromUtf8(e.what()));
    }
}

void WritePoskozeniRowDB98(TPoskozeni& posk, TOvr98& m, TVcetneBarev barvy)
{
    TTable& t = m.Table(T98::Poskoz);
    BeginEdit(t);
    // The map comes before the check for a repeated kind of damage, which looks at the row as
    // filled in.
    WriteMap(T98Map::Poskoz, posk, t, m, barvy);
    // The table's own check would drop the row with a message and let the
    // save go on without it: within a save that is a failure of the save.
    if (DamageKindTaken98(t))
        throw Exception(
            U("U jedné dřeviny se nemůže vyskytovat dvakrát stejny druh poškozeni: ") + posk.CeleOznaceni());
    PostRow(t);
    posk.SetPuvodni_oznaceni(QString::number(IntOf(t.FieldByName(QStringLiteral("Druh_poskozeni")))));
}

// ---- Saving a compartment -------------------------------------------------------------

namespace {

// What a failed save puts back on a species besides its row identity (the
// plan saver's): its proposal rows and which of them carry the storey's
// areas.
struct TSpeciesState {
    // Not owned; the compartment must outlive the save, since a rollback writes through this
    // pointer.
    TDrevina* species = nullptr;
    qint32 idTV = 0, idTO = 0;
    bool carriesTV = false, carriesTO = false;
    // The value before the species writer put the colour marker in its place.
    QString zpZadTO;
};

// Goes through the whole tree under the element and notes the state of each species. A null child
// fails both casts and is passed over.
void CollectSpecies(TElement* e, std::vector<TSpeciesState>& out)
{
    if (auto* d = dynamic_cast<TDrevina*>(e))
        out.push_back({d, d->m_c.FId_TV, d->m_c.FId_TO, d->m_c.FJedinaProTV_P, d->m_c.FJedinaProTO_P,
            PropText(*d, "ZpZadTO")});
    if (auto* ent = dynamic_cast<TEntity*>(e))
        for (int i = 0; i < ent->Count(); ++i) CollectSpecies(ent->Get(i), out);
}

// Puts back the state noted at the start of the save. Without it a species would keep identifiers
// of proposal rows that were dropped with the batch.
void RestoreSpecies(const std::vector<TSpeciesState>& states)
{
    for (const TSpeciesState& s : states) {
        s.species->m_c.FId_TV = s.idTV;
        s.species->m_c.FId_TO = s.idTO;
        s.species->m_c.FJedinaProTV_P = s.carriesTV;
        s.species->m_c.FJedinaProTO_P = s.carriesTO;
        SetProp(*s.species, "ZpZadTO", TPropValue(s.zpZadTO));
    }
}

// The tables in which a save may leave a row being edited. One missing here would be neither
// posted before the commit nor cancelled on a rollback.
const T98 kUnitTables[] = {T98::LHC, T98::ODD, T98::DL, T98::Porost, T98::SK, T98::PS_POZN, T98::POR_POZN,
    T98::PREKRYV1, T98::ZvlSt, T98::BZL, T98::Jine, T98::OST, T98::ETAZ, T98::DR, T98::Poskoz, T98::TEZOB,
    T98::NAVRH, T98::Pror, T98::ZAL, T98::Navrh1, T98::ID};

void PostAll(TOvr98& m)
{
    // Closed tables are passed over.
    for (T98 t : kUnitTables) {
        TTable& table = m.Table(t);
        if (table.Active()) PostIfEditing98(table);
    }
}
void CancelAll(TOvr98& m)
{
    for (T98 t : kUnitTables) {
        TTable& table = m.Table(t);
        // Each table is tried by itself, so one that cannot cancel does not keep the others from
        // it.
        try {
            if (table.Active()
                && (table.State() == TDataSetState::dsEdit || table.State() == TDataSetState::dsInsert))
                table.Cancel();
        } catch (const std::exception&) {
        }
    }
}

// The row events that add proposal rows of their own are off while the
// writer appends rows; they are bound again however the save ends.
class TEventsOff {
public:
    explicit TEventsOff(TOvr98& m) : m_m(m)
    {
        // Species, tending and renewal tables are the ones whose handlers would interfere: the
        // writers add the proposal rows themselves and would otherwise get extra ones.
        for (T98 t : {T98::DR, T98::NAVRH, T98::TEZOB}) {
            TTable& table = m.Table(t);
            table.SetAfterInsert({});
            table.SetAfterPost({});
            table.SetBeforeInsert({});
        }
    }
    ~TEventsOff() { BindOvr98Events(m_m); }
    // A copy would bind the events again when destroyed, in the middle of the save.
    TEventsOff(const TEventsOff&) = delete;
    TEventsOff& operator=(const TEventsOff&) = delete;

private:
    TOvr98& m_m;
};

// Columns the writers fill that older tables lack. Each upgrade replaces
// its table whole (or leaves it), so they run before the batch.
void UpgradeColumns(TOvr98& m)
{
    // Read-only data keep their old layout.
    if (m.ReadOnly()) return;
    // An upgrade replaces the table, so a row still being edited is posted first.
    PostAll(m);
    PridejBarvy(m);
    AddColumnsIfLacking(m, m.Table(T98::ETAZ), QStringLiteral("PROC_HS"),
        QStringLiteral("PROC_HS INTEGER, PROC_HS_br INTEGER"));
    PridejTBH(m);
    // These columns are needed only in the park edition.
    if (m.Edition().VerzeProPark) {
        PridejPolozkyEtazeProNorvaku(m);
        PridejPolozkySkupinyProNorvaku(m);
    }
}

// The saver's row access with the write batch and the row writers: Begin
// makes the column upgrades and opens one batch over the data folder (the
// counter ID.DB written as it goes), Commit posts what is pending and
// replaces the changed table files at once, Rollback drops the batch and
// puts back the species' proposal state.
class TSaveSink98 : public TRowSink98 {
public:
    TSaveSink98(TOvr98& m, TVcetneBarev barvy) : TRowSink98(m), m_barvy(barvy) { }

    void Begin(TOddeleni& compartment) override
    {
        m_odd = &compartment;
        // Refused before anything is changed.
        if (m_m.ReadOnly()) throw Exception(U("data jsou otevřena jen pro čtení."));
        UpgradeColumns(m_m);
        // Posts what the upgrades may have left open, so that the batch starts with no pending
        // edits.
        PostAll(m_m);
        m_species.clear();
        // Must precede the first row writer, which may change identifiers, marks and the colour
        // marker.
        CollectSpecies(&compartment, m_species);
        g_posts = 0;
        // From here on changes to the folder's tables belong to the batch and are dropped if it is
        // rolled back; ID.DB is the exception.
        m_batch.emplace(m_m.DataDirectory(), QStringList {QStringLiteral("ID.DB")});
        m_events.emplace(m_m);
        m_ids.emplace(m_m);
        // Points into this sink, so it has to be cleared before the block is destroyed; EndIds and
        // the destructor see to that.
        m_m.idBlock = &*m_ids;
    }
    void Commit() override
    {
        // Pending rows are posted while the events are still off, so these posts add no proposal
        // rows either.
        PostAll(m_m);
        m_events.reset();
        // The counter is on disk before any row carrying its identifiers.
        EndIds();
        m_batch->Commit();
        // Reached only when the commit succeeded. If it throws, the batch is still there for
        // Rollback to drop.
        m_batch.reset();
    }
    void Rollback() noexcept override
    {
        // Must not throw, so each step is guarded by itself and the later ones run even if an
        // earlier one fails. Pending edits are cancelled first, while the batch they belong to is
        // still open.
        CancelAll(m_m);
        try {
            m_events.reset();
        } catch (const std::exception&) {
        }
        // Identifiers handed out stay taken, as when each was written at once.
        try {
            EndIds();
        } catch (const std::exception&) {
        }
        try {
            // There is no batch when Begin failed before opening it.
            if (m_batch) m_batch->Rollback();
        } catch (const std::exception&) {
        }
        m_batch.reset();
        try {
            RestoreSpecies(m_species);
        } catch (const std::exception&) {
        }
    }

    void Write(TLesniPrvek& r) override
    {
        // The level decides the cast, so the level reported for a record has to agree with its
        // class.
        switch (PlanLevelOf(r)) {
        case TPlanLevel::Oddeleni:
            WriteOddeleniRowDB98(static_cast<TOddeleni&>(r), m_m, m_barvy);
            return;
        case TPlanLevel::Dilec:
            WriteDilecRowDB98(static_cast<TDilec&>(r), m_m, m_barvy);
            return;
        case TPlanLevel::Porost:
            // An edit of the stand's table still open is posted first and not mixed with the
            // values written now.
            PostIfEditing98(m_m.Table(T98::Porost));
            WritePorostRowDB98(static_cast<TPorost&>(r), m_m, m_barvy);
            return;
        case TPlanLevel::Prekryv:
            WriteKategorie1RowDB98(static_cast<TKategorie1&>(r), m_m, m_barvy);
            return;
        case TPlanLevel::ZvlSt:
            WriteZvlStRowDB98(static_cast<TZvlSt&>(r), m_m, m_barvy);
            return;
        case TPlanLevel::Bezlesi:
            WriteBezlesiRowDB98(static_cast<TBezlesi&>(r), m_m, m_barvy);
            return;
        case TPlanLevel::JinyPozemek:
            WriteJinyPozemekRowDB98(static_cast<TJinyPozemek&>(r), m_m, m_barvy);
            return;
        case TPlanLevel::Ostatni:
            WriteOstatniRowDB98(static_cast<TOstatni&>(r), m_m, m_barvy);
            return;
        case TPlanLevel::Skupina:
            WriteSkupinaRowDB98(static_cast<TPorostniSkupina&>(r), m_m, m_barvy);
            return;
        case TPlanLevel::Etaz: {
            auto& etaz = static_cast<TEtaz&>(r);
            // Asked before the row is written. The species of a storey that was already stored are
            // marked as edited, so that their rows, which hold the storey's proposals, are written
            // again even if the species themselves did not change.
            const bool stored = !etaz.BylNoveVytvoren();
            WriteEtazRowDB98(etaz, m_m, m_barvy);
            // The storey's proposals are spread over its species rows.
            if (stored) ForEach(etaz.DrevinaMN(), [](TDrevina& d) { d.SetBylEditovan(true); });
            return;
        }
        case TPlanLevel::Zalesneni:
            WriteZalesneniRowDB98(static_cast<TZalesneni&>(r), m_m, m_barvy);
            return;
        case TPlanLevel::Drevina:
            WriteDrevinaRowDB98(static_cast<TDrevina&>(r), m_m, m_barvy);
            return;
        case TPlanLevel::Poskozeni:
            WritePoskozeniRowDB98(static_cast<TPoskozeni&>(r), m_m, m_barvy);
            return;
        default:
            // Levels without a writer here are left to the base class.
            TRowSink98::Write(r);
        }
    }

    // A stand group's row carries values of its storeys.
    bool RewritesWhenBelowChanged(TPlanLevel level) const override { return level == TPlanLevel::Skupina; }

    void Mark(TPlanSaveMark mark, TLesniPrvek& r) override
    {
        // The compartment is known from Begin on; before that the number shown is 0.
        const QString number = QString::number(m_odd ? m_odd->ODD() : 0);
        switch (PlanLevelOf(r)) {
        case TPlanLevel::Oddeleni:
            // Only the status texts depend on the mark; nothing is written to the tables here.
            if (mark == TPlanSaveMark::BeforeNew) {
                Status(U("V UlozOddeleni_DB98 ") + number);
                Status(U("Pred uloz polozky ") + number);
            } else if (mark == TPlanSaveMark::Written) {
                Status(U("Za uloz polozky ") + number);
            } else {
                Status(U("Pred afterInsert ") + number);
                Status(U("Koncim UlozOddeleni_DB98 ") + number);
            }
            return;
        case TPlanLevel::Dilec:
            if (mark == TPlanSaveMark::BeforeNew)
                Status(U("Pred uloz dilec  ") + number + static_cast<TDilec&>(r).DIL());
            else if (mark == TPlanSaveMark::AfterNew)
                Status(U("Za uloz dilec  ") + number + static_cast<TDilec&>(r).DIL());
            return;
        case TPlanLevel::Porost:
            if (mark == TPlanSaveMark::BeforeNew) Status(U("Pred uloz porost  ") + r.CeleOznaceni());
            return;
        default:
            return;
        }
    }

    ~TSaveSink98() override
    {
        // Covers a sink destroyed without Commit or Rollback: the module must not keep a pointer
        // to the block that goes with it.
        if (m_ids) m_m.idBlock = nullptr;
    }

private:
    void EndIds()
    {
        // Unhooked first, so nothing can draw an identifier from a block that is being finished. A
        // second call does nothing once the block is gone; if Finish throws, the block stays and
        // Rollback tries again.
        m_m.idBlock = nullptr;
        if (!m_ids) return;
        m_ids->Finish();
        m_ids.reset();
    }

    TVcetneBarev m_barvy;
    TOddeleni* m_odd = nullptr;
    std::vector<TSpeciesState> m_species;
    // The order of these three matters: members are destroyed from the last to the first, so the
    // identifiers end first, then the events are bound again, and the batch goes last.
    std::optional<dx::tables::TWriteBatch> m_batch;
    std::optional<TEventsOff> m_events;
    std::optional<TIdBlock98> m_ids;
};

// The beginning of the error text, to which the callers add the cause.
QString NotSavedText(TOddeleni& odd)
{
    return U("Oddělení ") + QString::number(odd.ODD()) + U(" nebylo uloženo, tabulky zůstaly beze změny: ");
}

}  // namespace

void SaveOddeleniDB98(TOddeleni& odd, TOvr98& m, TVcetneBarev barvy)
{
    // The sink lives for this one save and holds its batch, events and identifiers.
    TSaveSink98 sink(m, barvy);
    try {
        TPlanSaver(sink).SaveNew(odd);
    } catch (const std::exception& e) {
        // Whatever went wrong reaches the caller as one kind of exception, naming the compartment.
        throw Exception(NotSavedText(odd) + QString::fromUtf8(e.what()));
    }
}

void ReplaceOddeleniDB98(TOddeleni& odd, TOvr98& m, TVcetneBarev barvy)
{
    // The stored compartment of the number goes inside the batch the new
    // one is written in.
    class TReplacingSink : public TSaveSink98 {
    public:
        using TSaveSink98::TSaveSink98;
        void Begin(TOddeleni& compartment) override
        {
            // The base Begin comes first because it opens the batch. Deleting before that would
            // change the files at once, and a failed save could not bring the old compartment
            // back.
            TSaveSink98::Begin(compartment);
            // If no compartment of that number is stored, nothing is deleted and the call amounts
            // to a plain save.
            if (nastavOddeleni_dleCisla(m_m, QString::number(compartment.ODD()))) SmazOddeleni(m_m);
        }
    } sink(m, barvy);
    try {
        TPlanSaver(sink).SaveNew(odd);
    } catch (const std::exception& e) {
        throw Exception(NotSavedText(odd) + QString::fromUtf8(e.what()));
    }
}

bool ResaveOddeleniDB98(TOddeleni& odd, TOvr98& m, TVcetneBarev barvy)
{
    // A row identity of -1 marks a compartment that has no stored row yet, so it is saved as new.
    if (odd.RId() == -1) {
        SaveOddeleniDB98(odd, m, barvy);
        return true;
    }
    TSaveSink98 sink(m, barvy);
    TPlanSaveResult result = TPlanSaveResult::Saved;
    try {
        result = TPlanSaver(sink).Save(odd);
    } catch (const std::exception& e) {
        throw Exception(NotSavedText(odd) + QString::fromUtf8(e.what()));
    }
    // This outcome comes back as a result, not as an exception, and is turned into one here so
    // that the caller hears of it like any other failure.
    if (result == TPlanSaveResult::DeletedRowNotFound)
        throw Exception(NotSavedText(odd) + U("řádek smazaného záznamu se nepodařilo najít."));
    // False means that the saver ended without an error but reported something other than a save.
    return result == TPlanSaveResult::Saved;
}
