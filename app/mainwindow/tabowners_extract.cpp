// The owners tab as the owner extract commands see it: the grid's data rows
// (from 0) with their owners, the tab's saving and stepping, and the
// window's few switches through the tab's context.
#include "app/mainwindow/ownerextracts.h"
#include "app/mainwindow/tabowners.h"

#include "forest/records/owners.h"
#include "gui/grids/recordgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Answers the extract commands from the tab's state at the moment of each call and keeps nothing
// but a reference to the tab, so a changed grid or unit is seen at the next call. Rows count from
// 0 here and from 1 in the grid, whose row 0 is the heading. Being a friend of the tab, it can
// also reach the private grid refill.
class TSeparatyKarty : public TKontextSeparatu {
public:
    explicit TSeparatyKarty(TKartaMajitele& karta) : m_karta(karta) { }

    TLesniCelek* Celek() const override { return m_karta.Celek(); }
    int PocetRadku() const override
    {
        TStringGridMuj* g = m_karta.Grid();
        // With five grid rows, heading included, the answer is 4; the lower bound keeps an empty
        // grid from giving -1.
        return g ? std::max(0, g->RowCount() - 1) : 0;
    }
    Tmajetky* MajitelRadku(int radek) const override
    {
        TStringGridMuj* g = m_karta.Grid();
        // The last valid row is PocetRadku() - 1. Callers must expect null, also when the row's
        // element is not an owner.
        if (!g || radek < 0 || radek >= PocetRadku()) return nullptr;
        return dynamic_cast<Tmajetky*>(g->RowElement(radek + 1));
    }
    int AktualniRadek() const override
    {
        TStringGridMuj* g = m_karta.Grid();
        // The heading or no current row also gives 0, so with an empty grid the result names a row
        // that MajitelRadku answers with null.
        return g && g->LRow() > 0 ? g->LRow() - 1 : 0;
    }
    void NastavAktualniRadek(int radek) override
    {
        // A row out of range is ignored and the current row stays.
        if (TStringGridMuj* g = m_karta.Grid(); g && radek >= 0 && radek < PocetRadku())
            g->SetLRow(radek + 1);
    }
    bool JenProCteni() const override
    {
        TStringGridMuj* g = m_karta.Grid();
        // Without a grid the owners count as read-only.
        return !g || g->PouzeCteni();
    }
    QString FontTisku() const override { return m_karta.Kontext().NastaveniTisku().font; }
    bool MistoPlochyVymera() const override
    {
        return m_karta.MistoPlochyVymera ? m_karta.MistoPlochyVymera() : false;
    }
    void PouzijRozpracovanouBunku() override
    {
        if (TStringGridMuj* g = m_karta.Grid()) g->DoExitPublic();
    }
    void UlozMajetky() override { m_karta.UlozMajetky(); }
    void HledejMajitele(bool hledPrvni) override
    {
        // The parameter hides the enumerator of the same name, hence the "::"; false steps to the
        // next stand.
        m_karta.HledejMajitele(hledPrvni ? ::hledPrvni : hledDalsi);
    }
    void OdpojObsluhuBunek() override { m_karta.OdpojObsluhyGridu(); }
    void PripojObsluhuBunek() override { m_karta.PripojObsluhyGridu(); }
    void OdpojJednopolozkoveGridy() override { m_karta.Kontext().OdpojPoleVlastnikaLHC(); }
    void UkazCekani(bool cekej) override
    {
        if (auto* label = m_karta.findChild<QLabel*>(QStringLiteral("LabelCekej"))) label->setVisible(cekej);
        if (auto* sep = m_karta.findChild<QPushButton*>(QStringLiteral("ButSep"))) sep->setVisible(!cekej);
    }
    void ZobrazPocet(const QString& text) override
    {
        m_karta.NastavTextPoctu(text);
        // Painted at once, because a long command may not return to the event loop in time to show
        // the text.
        if (auto* pocet = m_karta.findChild<QLineEdit*>(QStringLiteral("EdPocetMajit"))) pocet->repaint();
    }
    void NastavPrezobrazovani(bool ano) override { m_karta.Kontext().NastavPrezobrazovani(ano); }
    void ObnovMajitele() override
    {
        m_karta.ObnovGrid();
        if (TStringGridMuj* g = m_karta.Grid()) g->setFocus();
    }
    void Obnov() override { m_karta.Kontext().Repaint(); }
    QWidget* Rodic() const override { return &m_karta; }

private:
    TKartaMajitele& m_karta;
};

// Defined here because the two unique_ptr members need their types complete to delete them, and
// the header only declares those types.
TKartaMajitele::~TKartaMajitele() = default;

TSeparatyMajitelu& TKartaMajitele::Separaty()
{
    // Both objects are made at the first use and then kept. The context comes first because the
    // commands object is built on a reference to it.
    if (!m_separaty) {
        m_kontextSeparatu = std::make_unique<TSeparatyKarty>(*this);
        m_separaty = std::make_unique<TSeparatyMajitelu>(*m_kontextSeparatu);
    }
    return *m_separaty;
}
