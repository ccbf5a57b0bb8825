/*
 * Builds a small in-memory forest unit for the tests and reads back what was drawn from a
 * recording canvas. SetUp makes one compartment with one subcompartment, Stand adds stands to it,
 * and Context wraps a stand in a printing context that draws on the shared canvas. The counting
 * and page helpers read the recorded operations, so they are called after the drawing under test.
 */
#pragma once
// A stand built in memory and a page context on a recording canvas for the
// management book's tests.
#include "gui/canvas/canvas.h"
#include "gui/print/hkcontext.h"

#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "platform/ui/headlessui.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// GoogleTest finds this overload by the argument's type and shows a QString in failure messages as
// quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class HKFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestUnitClasses();
        m_lhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("7"));
        m_lhc->Oddeleni()->DilecMN()->SetNovyPrvek(QStringLiteral("b"));
        m_dilec = m_lhc->Oddeleni()->Dilec();
    }

    // A new stand with that many stand groups named 1, 2, ...
    TPorost* Stand(int groups)
    {
        // The name is the count before adding plus one, so the first call makes stand "1" and the
        // second "2".
        m_dilec->PorostMN()->SetNovyPrvek(QString::number(m_dilec->PorostMN()->Count() + 1));
        TPorost* p = m_dilec->Porost();
        for (int i = 1; i <= groups; ++i) {
            p->PorostniSkupinaMN()->SetNovyPrvek(QString::number(i));
            p->PorostniSkupina()->SetPSK(QString::number(i));
        }
        return p;
    }

    // A printer context of a landscape page at 96 dpi for the stand.
    THKContext Context(TPorost* stand, const THKOptions& opt = THKOptions(), bool printer = true)
    {
        // The context borrows the fixture's canvas and the given stand, so it must not outlive
        // either of them.
        THKContext c;
        c.opt = opt;
        c.canvas = &m_canvas;
        c.stand = stand;
        c.fontName = QStringLiteral("Arial");
        c.printer = printer;
        c.width = 1100;
        c.height = 780;
        c.screenHeight = 780;
        c.pageNumber = c.opt.Cislovat_od_strany;
        c.onlyPage = c.opt.Tisknout_jen_stranu;
        c.pageSideMode = c.opt.RezimStran;
        return c;
    }

    int Count(TCanvasOp::Kind kind) const
    {
        return int(std::count_if(m_canvas.Ops().begin(), m_canvas.Ops().end(),
            [&](const TCanvasOp& op) { return op.kind == kind; }));
    }
    int CountText(const QString& text) const
    {
        const std::vector<QString> texts = m_canvas.Texts();
        return int(std::count(texts.begin(), texts.end(), text));
    }
    // The page numbers printed, in order: the value beside each page label.
    QStringList PageNumbers() const
    {
        QStringList out;
        const std::vector<TCanvasOp>& ops = m_canvas.Ops();
        // The search for a label's number stops at the next page feed, so a label without one
        // cannot take the number of a later page.
        for (size_t i = 0; i < ops.size(); ++i) {
            if (ops[i].kind != TCanvasOp::Text || ops[i].text != QStringLiteral("Strana:")) continue;
            for (size_t j = i + 1; j < ops.size() && ops[j].kind != TCanvasOp::NewPage; ++j) {
                const TCanvasOp& v = ops[j];
                bool number = false;
                v.text.toInt(&number);
                if (v.kind == TCanvasOp::Text && number && v.at.y() == ops[i].at.y()
                    && v.at.x() > ops[i].at.x() && v.state.fontBold && v.state.fontSize == 9) {
                    out << v.text;
                    break;
                }
            }
        }
        return out;
    }
    // The texts between page feeds, one list per printer page.
    std::vector<QStringList> Pages() const
    {
        // One list exists before any feed, so n feeds give n + 1 lists, and the first stays empty
        // when a feed comes before any text.
        std::vector<QStringList> pages(1);
        for (const TCanvasOp& op : m_canvas.Ops()) {
            if (op.kind == TCanvasOp::NewPage)
                pages.emplace_back();
            else if (op.kind == TCanvasOp::Text)
                pages.back() << op.text;
        }
        return pages;
    }

    dx::ui::HeadlessUi m_ui;
    // Declared after m_ui because it refers to it; members are destroyed in reverse order, so the
    // scope ends first.
    dx::ui::ScopedUi m_scope {m_ui};
    std::unique_ptr<TLHC> m_lhc = std::make_unique<TLHC>();
    TDilec* m_dilec = nullptr;
    TRecordingCanvas m_canvas {96};
};
