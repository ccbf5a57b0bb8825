#pragma once
// The items a freeing walk over a child list has freed, so that an item
// listed twice is freed once: most lists freed hold a few children (a map
// object its shape), so the first few are held in place and a hash is made
// only for more.
#include <QSet>

class TElement;

class TFreedItems {
public:
    bool contains(const TElement* e) const
    {
        for (int i = 0; i < m_count; ++i)
            if (m_few[i] == e) return true;
        return !m_more.isEmpty() && m_more.contains(e);
    }
    void insert(const TElement* e)
    {
        if (m_count < kInPlace)
            m_few[m_count++] = e;
        else
            m_more.insert(e);
    }

private:
    static constexpr int kInPlace = 8;
    const TElement* m_few[kInPlace] = {};
    int m_count = 0;
    QSet<const TElement*> m_more;
};
