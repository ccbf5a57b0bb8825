#pragma once
// Change notices of elements: what a view of the records (a grid's model,
// later a map layer) listens to instead of being refreshed by hand.
//
// Three notices: a value of an element changed (a published property
// written through its write routine, a stored column, the name), the
// members of a set changed (one joined, left or went, or their order), and
// a set's current element moved. The element and the set are only named:
// a listener must not change the records while a notice is being sent and
// should note what changed and act on it later (the element may be halfway
// through its destructor).
//
// Nothing is sent while nobody listens: every notice is then one test of a
// pointer, so the batch runs that touch millions of values pay nothing.
#include <vector>

class TElement;

class TElementListener {
public:
    TElementListener() = default;
    TElementListener(const TElementListener&) = delete;
    TElementListener& operator=(const TElementListener&) = delete;
    // Stops listening when still listening.
    virtual ~TElementListener();

    virtual void ElementChanged(TElement* element) = 0;
    virtual void MembersChanged(TElement* set) = 0;
    virtual void CurrentMoved(TElement* set) = 0;

    // Starts and stops listening to every element; both may be called
    // again (a listener listens once).
    void Listen();
    void StopListening();
    bool Listening() const { return m_listening; }

private:
    bool m_listening = false;
};

namespace dx::detail {
// The listeners; none while nobody listens.
extern std::vector<TElementListener*>* g_elementListeners;
void SendElementChanged(TElement* element);
void SendMembersChanged(TElement* set);
void SendCurrentMoved(TElement* set);
}  // namespace dx::detail

inline void NoticeElementChanged(TElement* element)
{
    if (dx::detail::g_elementListeners) dx::detail::SendElementChanged(element);
}
inline void NoticeMembersChanged(TElement* set)
{
    if (dx::detail::g_elementListeners) dx::detail::SendMembersChanged(set);
}
inline void NoticeCurrentMoved(TElement* set)
{
    if (dx::detail::g_elementListeners) dx::detail::SendCurrentMoved(set);
}
