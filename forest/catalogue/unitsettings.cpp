// The unit's settings file identifi.ini and its auxiliary folder.
#include "core/stream/loader.h"
#include "core/stream/saver.h"
#include "core/text/textutils.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/catalogue/extents.h"
#include "forest/catalogue/replacefile.h"
#include "platform/errors/exception.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>

namespace {

// NactizAdresarePomDat and UlozDoPomDat both work in this one section, so a save leaves other
// sections of the file as they were.
const QString kSection = QStringLiteral("LHC_pomocnych_Souboru");
// Flags are compared with this exact text, so "ano" or "Ano" reads as false. NasobneRastry is the
// exception: it is put in upper case first.
const QString kAno = QStringLiteral("ANO");
const QString kNe = QStringLiteral("NE");

// The separator is added only when missing, so "/k/1234_1.pom" and "/k/1234_1.pom/" both give
// "/k/1234_1.pom/identifi.ini".
QString InFolder(const QString& folder, const QString& name)
{
    QString f = dx::paths::normalize(folder);
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f + name;
}

QString IniPath(const QString& folder) { return InFolder(folder, QStringLiteral("identifi.ini")); }
// Takes the shared folder, while IniPath takes the unit's own one. Units that share a folder
// therefore share one extents file but keep separate settings.
QString ExtentsPath(const QString& folder) { return InFolder(folder, QStringLiteral("Obdelni.Kvr")); }

QString AnoNe(bool v) { return v ? kAno : kNe; }

// QFileInfo sees an empty file name in "/k/1234_1.pom/" and takes the folder itself for its
// parent, so the separator has to go before a name or parent is asked for. The size check keeps a
// lone "/" from becoming empty.
QString WithoutTrailingSeparator(const QString& path)
{
    QString p = dx::paths::normalize(path.trimmed());
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

// The folder that holds the auxiliary folder own: the catalogue's root,
// against which identifi.ini keeps the folders inside it.
QString KorenPomDatPolozky(const QString& own)
{
    // absolutePath() is the parent: "/k/1234_1.pom" gives "/k". A relative own folder would be
    // resolved against the process's current directory.
    return QDir::cleanPath(QFileInfo(WithoutTrailingSeparator(own)).absolutePath());
}

// The shared folder as identifi.ini names it, for the unit whose own
// auxiliary folder is own and whose data folder is dataFolder (blank stays
// blank: the own folder); a relative folder is taken from the catalogue's
// root (KorenPomDatPolozky). An absolute folder of the older files, written before the
// folders inside the data root were kept relative, is the own folder of the
// root this one was copied or moved from when it bears the own folder's
// name in another folder, and that other folder is gone or holds the
// unit's (relative) data folder as this root does: the own folder then, so
// that a copy never writes into the root it was made from. A shared folder
// elsewhere (another computer's, a network folder) stays as it is.
QString SdilenaSlozkaZIni(const QString& stored, const QString& own, const QString& dataFolder)
{
    const QString t = stored.trimmed();
    if (t.isEmpty()) return stored;
    // Without an own folder there is neither a root to resolve against nor a name to compare with,
    // so the text is passed through.
    if (own.trimmed().isEmpty()) return stored;
    // With own "/k/1234_1.pom", the stored "spolecne\pom" becomes "/k/spolecne/pom". UlozDoPomDat
    // writes the reverse of this step.
    if (IsRelativePath(t)) return FromFolder(t, KorenPomDatPolozky(own));
    const QFileInfo named(WithoutTrailingSeparator(t));
    const QFileInfo mine(WithoutTrailingSeparator(own));
    const QString formerRoot = QDir::cleanPath(named.absolutePath());
    // A different last name means a folder that is really shared. The same name under the same
    // root is already the own folder. Only the same name under another root goes on to the disk
    // checks below.
    if (named.fileName() != mine.fileName() || formerRoot == QDir::cleanPath(mine.absolutePath()))
        return stored;
    const QString data = dataFolder.trimmed();
    const bool gone = !dx::paths::exists(named.filePath());
    // The data folder must be relative and exist under both roots. Take stored "/old/1234_1.pom",
    // own "/new/1234_1.pom" and data "data/1234": if "/old/data/1234" and the same folder under
    // the present root both exist, the old root counts as the source of a copy. The && order skips
    // the disk checks when there is no relative data folder.
    const bool sameLayout = !data.isEmpty() && IsRelativePath(data)
        && dx::paths::exists(QDir(formerRoot).filePath(dx::paths::normalize(data)))
        && dx::paths::exists(FromRootDirectory(data));
    // Groups as (gone || sameLayout) ? own : stored, so either finding is enough to choose the own
    // folder.
    return gone || sameLayout ? own : stored;
}

}  // namespace

// Needs AdresarPomDat_SC set beforehand. A key that is absent takes the default given here, so a
// missing file gives a full set of defaults, and reading again overwrites the fields and replaces
// the raster list and extents instead of adding to them.
void TpolozkaSeznamuCelku::NactizAdresarePomDat()
{
    const dx::ini::TIniFile ini(IniPath(AdresarPomDat_SC));
    auto text = [&](const char* key, const QString& def = QString()) {
        return ini.ReadString(kSection, QString::fromLatin1(key), def);
    };
    // The default goes through the same text comparison as a stored value: true becomes "ANO",
    // which compares equal, and false becomes "NE", which does not.
    auto flag = [&](const char* key, bool def) { return text(key, AnoNe(def)) == kAno; };
    // Works on the digits of the text: "12a" gives 12, "-77" gives 77, and both "velke" and
    // "99999999999" give 0. The default serves only an absent key, not an unreadable value.
    auto number = [&](const char* key, const char* def) {
        return DigitsToIntSafe(text(key, QString::fromLatin1(def)));
    };

    // Read before the shared folder, because SdilenaSlozkaZIni takes this field as the unit's data
    // folder.
    adresarObecnychDat_Sc = text("AdresarObecnychDat");
    // An absent key means the own folder, while a key present with an empty value stays blank
    // until UlozDoPomDat fills it in.
    AdresarSpolecnychPomDat_SC = SdilenaSlozkaZIni(
        text("AdresarSpolecnychPomDat", AdresarPomDat_SC), AdresarPomDat_SC, adresarObecnychDat_Sc);
    LHC_KOD_Sc = number("LHC_KOD", "0");
    LHC_NAZ_Sc = text("LHC_NAZ");
    LHP_OD_Sc = text("LHP_OD");
    LHP_DO_Sc = text("LHP_DO");
    AdresarMapy_SC = text("AdresarMapy");
    AdresarRastru_SC = text("AdresarRastru");

    // The raster folders, whatever NasobneRastry says: up to the first
    // index without a folder.
    TAdresarRastruMN* old = dynamic_cast<TAdresarRastruMN*>(ElementFromHandle(m_adresarRastru));
    if (!old) old = dynamic_cast<TAdresarRastruMN*>(FindElementName(QStringLiteral("TAdresarRastruMN")));
    // The handle is cleared before the element is freed, so that AdresarRastruMN() below cannot be
    // led to the old set.
    m_adresarRastru = 0;
    if (old) FreeElement(old);
    TAdresarRastruMN* rasters = AdresarRastruMN();
    for (int i = 0;; ++i) {
        const QString n = QString::number(i);
        const QString folder = ini.ReadString(kSection, QStringLiteral("AdresarRastru") + n, QString());
        // A gap ends the list too: with folders at 0 and 2 only the first is loaded. UlozDoPomDat
        // relies on this when it writes an empty folder after its last entry.
        if (folder.isEmpty()) break;
        auto* r = new TAdresarRastru();
        r->adresarRastru = folder;
        r->SetBarvaRastru(ini.ReadString(kSection, QStringLiteral("BarvaRastru") + n, QString()));
        r->VrstvaRastru = ini.ReadString(kSection, QStringLiteral("VrstvaRastru") + n, QString());
        r->SetName(rasters->JmenoProKlic(n));
        rasters->AddElement(r);
    }

    NasobneRastry_SC = text("NasobneRastry", kNe).toUpper() == kAno;
    AdresarVrstevnic_SC = text("AdresarVrstevnic");
    TypDatLHP_St_SC = text("TypDatLHP_St");
    TypMapyLHP_St_SC = text("TypMapyLHP_St");
    // A map folder without a map kind gets this kind. The next save writes it, so reading and
    // saving can add a value the file did not hold.
    if (TypMapyLHP_St_SC.isEmpty() && !AdresarMapy_SC.isEmpty()) TypMapyLHP_St_SC = QStringLiteral("Orvik");
    LHC_KOD_ID_Sc = number("LHC_KOD_ID", "0");
    ZobrazovatRastry_SC = flag("ZobrazovatRastry", true);
    ZobrazovatRastryNahore_SC = flag("ZobrazovatRastryNahore", true);
    ZobrazovatVrstevnice_SC = flag("ZobrazovatVrstevnice", true);
    NacitatMapuCelLHC_SC = flag("NacitatMapuCelLHC", false);
    NacitatVrstevnice_SC = flag("NacitatVrstevnice", true);
    SouvisleZobrazeni_SC = flag("SouvisleZobrazeni", false);
    VirtualScale_SC = number("VirtualScale", "5000");
    LHC_KOD_P0110_SC = number("LHC_KOD_P0110", "0");
    // The defaults of the print options are given as the file's own words, so they pass through
    // the same conversion as stored text. A word it does not know gives RozhodniSeSam.
    VychDo40_SC = PrintOptionFromText(text("Zavazna_vychova_do_40", QStringLiteral("tisknout")));
    RamcSmern_SC = PrintOptionFromText(text("Ramcove_Smernice", QStringLiteral("tisknout")));
    AdresaNeniSoucastiJmena_SC
        = PrintOptionFromText(text("AdresaNeniSoucastiJmena", QStringLiteral("podle dat")));
    SetColorStr_SC(text("Barva_tisku_v_sep_HK", QStringLiteral("bílá")));
    Viditelny = flag("Viditelny", true);
    Osnovy_SC = flag("Pracovat_s_majetky_osnovy", true);
    LHEvidence_SC = flag("Vest_Lesni_hospodarskou_Evidenci", false);
    Odkornene_SC1 = text("Zobrazovat_Odkornene", QStringLiteral("VYBRAT"));

    // The extents of the shared folder, when it has them.
    SetObdelnikyMN(nullptr);
    // Asked for only now because it depends on the shared folder read above. The former extents
    // are already dropped, so neither return below leaves those of another folder in the item.
    const QString extents = ExtentsPath(AdresarSpolecnychPomDat());
    if (!dx::paths::exists(extents)) return;
    TElement* root = LoadElementFile(dx::paths::resolve(extents));
    auto* set = dynamic_cast<TObdelnikyMN*>(root);
    // A file holding some other class fails the cast. The loaded element is then deleted here, the
    // user is told, and the settings read so far stay in force.
    if (!set) {
        delete root;
        dx::ui::ui().message(QStringLiteral("Soubor \"%1\" nejde načíst jako mapové obdélníky.").arg(extents),
            dx::ui::MessageKind::Error);
        return;
    }
    SetObdelnikyMN(set);
}

// Writes identifi.ini first, then makes the shared folder, then writes the extents there. A
// failure in a later step leaves the new settings file in place. Failures derived from
// std::exception are shown to the user and returned as false.
bool TpolozkaSeznamuCelku::UlozDoPomDat()
{
    const QString iniPath = IniPath(AdresarPomDat_SC);
    // Grows by a mark before each stage and is declared outside the try, so the message in the
    // handler shows how far the save got.
    QString progress = iniPath;
    try {
        // Changes the item itself, not just the written text, and stays changed even when the save
        // fails later. The shared folder made below needs a name.
        if (AdresarSpolecnychPomDat_SC.isEmpty()) AdresarSpolecnychPomDat_SC = AdresarPomDat_SC;
        // With true the new file starts from the present one, so sections and keys not written
        // below survive. The keys go into the temporary file, and an exception in the callback
        // leaves the old file untouched.
        ReplaceFileWhole(iniPath, true, [&](const QString& tempPath) {
            dx::ini::TIniFile ini(tempPath);
            auto put = [&](const char* key, const QString& value) {
                ini.WriteString(kSection, QString::fromLatin1(key), value);
            };
            progress += QStringLiteral("  12b");
            // With own "/k/1234_1.pom", a shared "/k/spolecne" is written as "spolecne", so the
            // catalogue can be moved as a whole. A folder outside the root is written absolute.
            put("AdresarSpolecnychPomDat",
                RelativeToFolder(AdresarSpolecnychPomDat_SC, KorenPomDatPolozky(AdresarPomDat_SC)));
            progress += QStringLiteral("  12ac");
            put("LHC_KOD", QString::number(LHC_KOD_Sc));
            progress += QStringLiteral("  12ad");
            put("LHC_NAZ", LHC_NAZ_Sc);
            progress += QStringLiteral("  12ae");
            put("LHP_OD", LHP_OD_Sc);
            progress += QStringLiteral("  12af");
            put("LHP_DO", LHP_DO_Sc);
            progress += QStringLiteral("  12ag");
            put("AdresarObecnychDat", adresarObecnychDat_Sc);
            progress += QStringLiteral("  12ah");
            put("AdresarMapy", AdresarMapy_SC);
            progress += QStringLiteral("  12ai");
            put("AdresarRastru", AdresarRastru_SC);
            progress += QStringLiteral("  12a1");
            put("NasobneRastry", AnoNe(NasobneRastry_SC));
            // When the flag is off, raster keys already in the file are left alone, and
            // NactizAdresarePomDat still loads them.
            if (NasobneRastry_SC) {
                TAdresarRastruMN* rasters = AdresarRastruMN();
                // Counts the entries written, apart from i, because a skipped null must not leave
                // a gap that would end the list for the reader. With a null in the middle of
                // three, the keys are 0 and 1 and the end mark is 2.
                int n = 0;
                for (int i = 0; i < rasters->Count(); ++i) {
                    TAdresarRastru* r = rasters->At(i);
                    if (!r) continue;
                    const QString k = QString::number(n++);
                    ini.WriteString(kSection, QStringLiteral("AdresarRastru") + k, r->adresarRastru);
                    ini.WriteString(kSection, QStringLiteral("BarvaRastru") + k, r->BarvaRastru());
                    ini.WriteString(kSection, QStringLiteral("VrstvaRastru") + k, r->VrstvaRastru);
                }
                // An empty folder ends the list for the reader.
                ini.WriteString(kSection, QStringLiteral("AdresarRastru") + QString::number(n), QString());
            }
            put("AdresarVrstevnic", AdresarVrstevnic_SC);
            progress += QStringLiteral("  12a2");
            put("TypDatLHP_St", TypDatLHP_St_SC);
            progress += QStringLiteral("  12a3");
            put("TypMapyLHP_St", TypMapyLHP_St_SC);
            progress += QStringLiteral("  12a4");
            put("LHC_KOD_ID", QString::number(LHC_KOD_ID_Sc));
            progress += QStringLiteral("  12a5");
            put("ZobrazovatRastry", AnoNe(ZobrazovatRastry_SC));
            progress += QStringLiteral("  12a6");
            put("ZobrazovatRastryNahore", AnoNe(ZobrazovatRastryNahore_SC));
            put("ZobrazovatVrstevnice", AnoNe(ZobrazovatVrstevnice_SC));
            put("NacitatMapuCelLHC", AnoNe(NacitatMapuCelLHC_SC));
            put("NacitatVrstevnice", AnoNe(NacitatVrstevnice_SC));
            put("SouvisleZobrazeni", AnoNe(SouvisleZobrazeni_SC));
            progress += QStringLiteral("  12a7");
            put("VirtualScale", QString::number(VirtualScale_SC));
            put("LHC_KOD_P0110", QString::number(LHC_KOD_P0110_SC));
            put("Zavazna_vychova_do_40", PrintOptionText(VychDo40_SC));
            put("Ramcove_Smernice", PrintOptionText(RamcSmern_SC));
            put("AdresaNeniSoucastiJmena", PrintOptionText(AdresaNeniSoucastiJmena_SC));
            // "neznam" is the text for a colour without a name. White is written in its place, the
            // same colour the reader falls back on.
            put("Barva_tisku_v_sep_HK",
                ColorStr_SC() == QLatin1String("neznam") ? PrintColourName(kBarvaBila) : ColorStr_SC());
            progress += QStringLiteral("  12a8");
            put("Pracovat_s_majetky_osnovy", AnoNe(Osnovy_SC));
            put("Vest_Lesni_hospodarskou_Evidenci", AnoNe(LHEvidence_SC));
            put("Zobrazovat_Odkornene", Odkornene_SC1);
            put("Viditelny", AnoNe(Viditelny));
            progress += QStringLiteral("  12a9");
        });
        progress += QStringLiteral("  12a10");
        const QString shared = dx::paths::resolve(dx::paths::normalize(AdresarSpolecnychPomDat_SC));
        // mkpath also succeeds for a folder that already exists. The exception is caught below and
        // becomes the message and the false result.
        if (!QDir().mkpath(shared)) throw Exception(QStringLiteral("nelze založit \"%1\"").arg(shared));
        progress += QStringLiteral("  12a11");
        // Without extents in the item, an Obdelni.Kvr already in the shared folder is left as it
        // is.
        if (TObdelnikyMN* extents = ObdelnikyMN()) {
            // With false the file is built from nothing, since the element is saved whole and has
            // no older content to keep.
            ReplaceFileWhole(ExtentsPath(shared), false,
                [&](const QString& tempPath) { SaveElementFile(extents, tempPath); });
        }
        progress += QStringLiteral("  12a12");
        return true;
    } catch (const std::exception& e) {
        dx::ui::ui().message(QStringLiteral("chyba v UlozDoPomDat ") + progress + QStringLiteral("\n")
                + QString::fromUtf8(e.what()),
            dx::ui::MessageKind::Error);
        return false;
    }
}

// Tries root/code_1.pom, code_2.pom and so on, and takes the first name not in use: with
// 1234_1.pom and 1234_2.pom present it makes 1234_3.pom. LHC_KOD_Sc must be set before the call,
// as it is part of the name.
bool TpolozkaSeznamuCelku::ZalozAdresarPomDat(const QString& root)
{
    QString base = dx::paths::normalize(root);
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    base += QString::number(LHC_KOD_Sc);
    for (int n = 1; n < 100000; ++n) {
        const QString folder = base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".pom");
        if (dx::paths::exists(folder)) continue;
        // A folder that cannot be made ends the search, as the next number would meet the same
        // root. AdresarPomDat_SC is set only after success, so a failure leaves it unchanged.
        if (!QDir().mkpath(dx::paths::resolve(folder))) return false;
        AdresarPomDat_SC = dx::paths::resolve(folder);
        return true;
    }
    return false;
}

// Chooses the root for a new folder: the first owner that has the property AdresarPomDatu decides,
// and the writable root serves when there is no such owner or its value is blank.
bool TpolozkaSeznamuCelku::ZalozAdresarPomDat()
{
    for (int i = 0; i < GetOwnersCount(); ++i) {
        TEntity* owner = GetOwnerEntity(i);
        if (!owner || !owner->HasPropertyByName(QStringLiteral("AdresarPomDatu"))) continue;
        const QString root = owner->GetPropertyStringByName(QStringLiteral("AdresarPomDatu"));
        if (!root.trimmed().isEmpty()) return ZalozAdresarPomDat(root);
        // A blank value ends the search as well; later owners are not asked.
        break;
    }
    return ZalozAdresarPomDat(dx::paths::writableRoot());
}

// The folder has to exist before UlozDoPomDat runs, since the path of the settings file is built
// from it. A failed save is reported by UlozDoPomDat itself, so only the failure to make a folder
// is reported here.
bool TpolozkaSeznamuCelku::UlozDoPomDatVcetneAdresare()
{
    QString progress = QStringLiteral("\"") + AdresarPomDat_SC + QStringLiteral("\"");
    // A name of blanks alone counts as none. A folder already named is kept and not checked here.
    if (AdresarPomDat_SC.trimmed().isEmpty()) {
        progress += QStringLiteral(" 11a");
        if (!ZalozAdresarPomDat()) {
            dx::ui::ui().message(
                QStringLiteral("UlozDoPomDatVcetneAdresare ") + progress, dx::ui::MessageKind::Error);
            return false;
        }
    }
    progress += QStringLiteral("  11b");
    const bool ok = UlozDoPomDat();
    progress += QStringLiteral("  11c");
    return ok;
}
