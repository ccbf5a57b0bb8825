#include "gui/grids/fieldgrid.h"

// Placeholder bodies until the grid is written.
TStringGridMujJednoPole::TStringGridMujJednoPole(QWidget* parent) : QTableView(parent) { }
TStringGridMujJednoPole::~TStringGridMujJednoPole() = default;
void TStringGridMujJednoPole::SetObLesPrvek(TObecnyLesniPrvek* e) { m_prvek = e; }
void TStringGridMujJednoPole::SetJmenoProperty(const QString& name) { m_jmenoProperty = name; }
void TStringGridMujJednoPole::SetPoziceTisku(TPoziceTisku p) { m_pozice = p; }
int TStringGridMujJednoPole::Mwidth() const { return width(); }
void TStringGridMujJednoPole::SetMwidth(int w) { resize(w, height()); }
int TStringGridMujJednoPole::Mheight() const { return height(); }
void TStringGridMujJednoPole::SetMheight(int h) { resize(width(), h); }
void TStringGridMujJednoPole::SetBorder(bool on) { m_border = on; }
void TStringGridMujJednoPole::SetPouzeCteni(bool v) { m_pouzeCteni = v; }
QString TStringGridMujJednoPole::StringProperty() const { return {}; }
void TStringGridMujJednoPole::SetStringProperty(const QString&) { }
void TStringGridMujJednoPole::CellDoProperty() { }
void TStringGridMujJednoPole::PropertuDoCell() { }
void TStringGridMujJednoPole::prekresli() { }
void TStringGridMujJednoPole::DoExitPublic() { }
