/*
 * Keeps the pointer to the installed factory and supplies panels that hold their state in plain
 * members, with the coupling between controls applied inside the setters. The properties panel
 * shares its logic with its base: SetText stores a text and calls Changed, which may call SetText
 * again for the matching export folder. The Make functions return new panels behind their
 * interfaces, so the concrete classes stay private here.
 */
#include "gis/projectdialogs/projectforms.h"

#include <array>

namespace {

// Returns a reference to the one static pointer, so the getter reads it and SetProjectFormFactory
// assigns it through the same function.
TProjectFormFactory*& Factory()
{
    static TProjectFormFactory* factory = nullptr;
    return factory;
}

class TPlainIntroPanel : public TProjectIntroPanel {
public:
    Choice Selected() const override { return m_choice; }
    void Select(Choice choice) override { m_choice = choice; }
    bool LastProjectEnabled() const override { return m_lastEnabled; }
    QString LastProject() const override { return m_last; }
    void SetLastProject(const QString& name) override
    {
        if (name.isEmpty()) return;
        m_lastEnabled = true;
        m_last = name;
    }
    bool AutoLastProject() const override { return m_auto; }
    void SetAutoLastProject(bool on) override
    {
        m_auto = on;
        // Together with SetDontViewDialog(false) this keeps one rule: m_auto is never true while
        // m_dontView is false. The other directions stay free, so switching m_auto off leaves
        // m_dontView as it was.
        if (on) m_dontView = true;
    }
    bool DontViewDialog() const override { return m_dontView; }
    void SetDontViewDialog(bool on) override
    {
        m_dontView = on;
        if (!on) m_auto = false;
    }

private:
    Choice m_choice = Choice::NewProject;
    bool m_lastEnabled = false;
    QString m_last;
    bool m_auto = false;
    bool m_dontView = false;
};

class TPlainSourceDataPanel : public TSourceDataPanel {
public:
    Source Selected() const override { return m_source; }
    void Select(Source source) override
    {
        m_source = source;
        m_caption = source == Source::XML ? projecttexts::kPathXML : projecttexts::kPathOrvik;
    }
    QString PathCaption() const override { return m_caption; }
    QString Path() const override { return m_path; }
    void SetPath(const QString& path) override { m_path = path; }

private:
    Source m_source = Source::XML;
    // The start caption ends in a colon and the two set by Select do not, so even
    // Select(Source::XML) on a new panel changes the caption.
    QString m_caption = projecttexts::kPathXMLStart;
    QString m_path;
};

class TPlainPropertiesPanel : public TProjectPropertiesPanel {
public:
    QString Text(Field field) const override { return m_texts[size_t(field)]; }
    void SetText(Field field, const QString& text) override
    {
        QString& slot = m_texts[size_t(field)];
        // The comparison is case-sensitive: an identical text runs no Changed, but "a" over "A"
        // does.
        if (slot == text) return;
        // Stored before Changed runs, because Changed reads the new value back through Text.
        slot = text;
        Changed(field);
    }
    bool DataEnabled() const override { return m_dataEnabled; }
    void SetDataEnabled(bool on) override { m_dataEnabled = on; }

private:
    // One slot for each Field, indexed by the enumerator's value; a ninth field needs a ninth
    // slot.
    std::array<QString, 8> m_texts;
    bool m_dataEnabled = true;
};

class TPlainConfirmPanel : public TConfirmPanel {
public:
    QString Message() const override { return m_text; }
    void SetMessage(const QString& text) override { m_text = text; }

private:
    QString m_text;
};

}  // namespace

void TProjectPropertiesPanel::Changed(Field field)
{
    switch (field) {
    case Field::ExternalData:
        // With ExternalData "A" the export folder becomes "A" too. Setting ExportData to "B"
        // raises the flag, so a later ExternalData "C" leaves "B" alone. Setting ExportData to "c"
        // lowers the flag and the copying resumes.
        if (!ExportDataModified) SetText(Field::ExportData, Text(Field::ExternalData));
        break;
    case Field::ParcelData:
        if (!ExportParcelModified) SetText(Field::ExportParcel, Text(Field::ParcelData));
        break;
    case Field::ExportData:
        ExportDataModified
            = Text(Field::ExportData).compare(Text(Field::ExternalData), Qt::CaseInsensitive) != 0;
        break;
    case Field::ExportParcel:
        ExportParcelModified
            = Text(Field::ExportParcel).compare(Text(Field::ParcelData), Qt::CaseInsensitive) != 0;
        break;
    default:
        break;
    }
}

TProjectFormFactory* ProjectFormFactory() { return Factory(); }

// The former factory is handed back and not deleted, so ownership stays outside and a caller can
// reinstall it later.
TProjectFormFactory* SetProjectFormFactory(TProjectFormFactory* factory)
{
    TProjectFormFactory* previous = Factory();
    Factory() = factory;
    return previous;
}

std::unique_ptr<TProjectIntroPanel> MakePlainIntroPanel() { return std::make_unique<TPlainIntroPanel>(); }

std::unique_ptr<TSourceDataPanel> MakePlainSourceDataPanel()
{
    return std::make_unique<TPlainSourceDataPanel>();
}

std::unique_ptr<TProjectPropertiesPanel> MakePlainPropertiesPanel()
{
    return std::make_unique<TPlainPropertiesPanel>();
}

std::unique_ptr<TConfirmPanel> MakePlainConfirmPanel() { return std::make_unique<TPlainConfirmPanel>(); }

QString projecttexts::FieldLabel(TProjectPropertiesPanel::Field field)
{
    using F = TProjectPropertiesPanel::Field;
    switch (field) {
    case F::Name:
        return QStringLiteral("Název projektu:");
    case F::Author:
        return QStringLiteral("Autor:");
    case F::Comment:
        return QStringLiteral("komentář:");
    case F::ExternalData:
        return QStringLiteral("Datová složka pro import/export:");
    case F::Data:
        return QStringLiteral("Složka projektu:");
    case F::ParcelData:
        return QStringLiteral("Složka pro Import/export Parcel:");
    case F::ExportData:
        return QStringLiteral("Složka pro export (je-li odlišná):");
    case F::ExportParcel:
        return QStringLiteral("Složka pro export Parcel:");
    }
    return QString();
}
