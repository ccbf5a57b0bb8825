#include "core/model/notices.h"

#include <algorithm>

namespace dx::detail {

std::vector<TElementListener*>* g_elementListeners = nullptr;

namespace {

// A listener that stops listening while a notice is being sent leaves a
// hole, closed once no notice is being sent any more.
int g_sending = 0;
bool g_holes = false;

void CloseHoles()
{
    if (g_sending > 0 || !g_holes || !g_elementListeners) return;
    auto& l = *g_elementListeners;
    l.erase(std::remove(l.begin(), l.end(), nullptr), l.end());
    g_holes = false;
    if (l.empty()) {
        delete g_elementListeners;
        g_elementListeners = nullptr;
    }
}

template <class F> void Send(F notice)
{
    ++g_sending;
    // Listeners that start listening meanwhile hear the next notice only.
    const size_t n = g_elementListeners->size();
    for (size_t i = 0; i < n; ++i)
        if (TElementListener* l = (*g_elementListeners)[i]) notice(l);
    --g_sending;
    CloseHoles();
}

}  // namespace

void SendElementChanged(TElement* element)
{
    Send([element](TElementListener* l) { l->ElementChanged(element); });
}

void SendMembersChanged(TElement* set)
{
    Send([set](TElementListener* l) { l->MembersChanged(set); });
}

void SendCurrentMoved(TElement* set)
{
    Send([set](TElementListener* l) { l->CurrentMoved(set); });
}

}  // namespace dx::detail

using dx::detail::g_elementListeners;

TElementListener::~TElementListener() { StopListening(); }

void TElementListener::Listen()
{
    if (m_listening) return;
    if (!g_elementListeners) g_elementListeners = new std::vector<TElementListener*>;
    g_elementListeners->push_back(this);
    m_listening = true;
}

void TElementListener::StopListening()
{
    if (!m_listening || !g_elementListeners) return;
    m_listening = false;
    auto& l = *g_elementListeners;
    auto it = std::find(l.begin(), l.end(), this);
    if (it == l.end()) return;
    *it = nullptr;
    dx::detail::g_holes = true;
    dx::detail::CloseHoles();
}
