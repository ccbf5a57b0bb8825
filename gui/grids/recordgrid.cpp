#include "gui/grids/recordgrid.h"

// Placeholder bodies until the grid is written.
TStringGridMuj::TStringGridMuj(QWidget* parent) : QTableView(parent) { }
TStringGridMuj::~TStringGridMuj() = default;
void TStringGridMuj::SetTallHeaderStyle() { }
void TStringGridMuj::SetCompactEditStyle() { }
TLesniMnozina* TStringGridMuj::ObLesMN() const { return nullptr; }
void TStringGridMuj::SetObLesMN(TLesniMnozina*) { }
TVlastnostiSloupcuMN* TStringGridMuj::VlastnostiSloupcuMN() const { return nullptr; }
void TStringGridMuj::NastavGrid() { }
void TStringGridMuj::PripravZobrazeniGridu() { }
void TStringGridMuj::PripravZobrazeniGriduDlePomeruStran(int, int) { }
void TStringGridMuj::MnozinuDoGridu() { }
void TStringGridMuj::MnozinuDoGriduAVlastnosti() { }
void TStringGridMuj::MnozinuZGridu() { }
void TStringGridMuj::CellDoPropert() { }
void TStringGridMuj::DoExitPublic() { }
void TStringGridMuj::prekresli() { }
bool TStringGridMuj::PouzeCteni() const { return true; }
void TStringGridMuj::SetPouzeCteni(bool) { }
bool TStringGridMuj::KontrolovatSdileni() const { return false; }
void TStringGridMuj::SetKontrolovatSdileni(bool) { }
void TStringGridMuj::SetZobrazeniGridu(TZobrazeniGridu z) { m_zobrazeni = z; }
void TStringGridMuj::SetPrvniRadaHeigth(int h) { m_prvniRadaHeigth = h; }
void TStringGridMuj::SetMenitRowHeights(bool v) { m_menitRowHeights = v; }
void TStringGridMuj::SetSelektivniZobrazeni(bool v) { m_selektivni = v; }
void TStringGridMuj::SetTitleFont(const QFont& f) { m_titleFont = f; }
void TStringGridMuj::SetTitleColor(const QColor& c) { m_titleColor = c; }
TElement* TStringGridMuj::AktualniPrGridu() const { return m_aktualniPrGridu; }
int TStringGridMuj::LRow() const { return 0; }
void TStringGridMuj::SetLRow(int) { }
int TStringGridMuj::RowCount() const { return 1; }
int TStringGridMuj::ColCount() const { return 0; }
TElement* TStringGridMuj::RowElement(int) const { return nullptr; }
QString TStringGridMuj::CellText(int, int) const { return {}; }
int TStringGridMuj::RowAktualnihoPrvku() const { return 0; }
int TStringGridMuj::ColDleProperty(const QString&) const { return -1; }
void TStringGridMuj::SmazRadek() { }
void TStringGridMuj::PridejRadek() { }
void TStringGridMuj::ZkopirujRadek() { }
void TStringGridMuj::SetridPodleProperty(const QString&, bool) { }
void TStringGridMuj::SetridPodlePropertyLongInt(const QString&, bool) { }
