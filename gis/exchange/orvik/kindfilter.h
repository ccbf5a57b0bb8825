#pragma once
// The kind filter of an Orvik layer: one list of kinds per object type
// (points B, lines L, areas P, texts T) that an element's kind, read from
// the property PropName, is kept by or, with Exclude, dropped by.
#include "core/model/entity.h"

#include <QString>

#include <vector>

class TIntegerListElement;

class TFiltrDruhuObjektu : public TOwnerElement {
    KAVRA_CLASS(TFiltrDruhuObjektu, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TFiltrDruhuObjektu>& b);
    ~TFiltrDruhuObjektu() override;

    bool Exclude = false;
    QString PropName;

    // Kept for scripts; adds nothing.
    void AddFilter(QChar, qint32) { }
    // A new list of the kinds for the letter.
    void SetFiltrByArray(QChar letter, const std::vector<qint32>& kinds);
    // Takes the list (owned from now on) for B, L, P or T, freeing the one
    // held; none or another letter is ignored (and the list freed).
    void SetFiltr(QChar letter, TIntegerListElement* list);
    TIntegerListElement* GetFiltr(QChar letter) const;

    // An element whose kind is empty or no integer passes only with
    // Exclude; without a list for its letter it passes; otherwise it
    // passes when its kind is in the list, or with Exclude when it is not.
    bool OKDruh(QChar letter, TElement* element) const;

private:
    TIntegerListElement** Slot(QChar letter);
    TIntegerListElement* m_bod = nullptr;
    TIntegerListElement* m_lin = nullptr;
    TIntegerListElement* m_plo = nullptr;
    TIntegerListElement* m_txt = nullptr;
};

// The filter a layer's parameters ask for: the first parameter whose name
// begins with "!" (keep only) or "-" (drop) names the kind property, its
// value the kinds. None without such a parameter or without kinds. The
// layer kinds ARE, PNT, LIN and TXT choose the letter; any other gives a
// filter without a list. parameters holds name=value text elements.
TFiltrDruhuObjektu* BuildKindFilter(const QString& layerKind, TEntity* parameters);
