/*
 * Decides whether an element's kind number passes a layer's filter, and builds such a filter from
 * the layer's parameters. BuildKindFilter turns the first marked parameter into PropName, Exclude
 * and one kind list, which SetFiltr stores under the letter of the layer kind. OKDruh later
 * fetches the list by letter and looks up the number it reads from the element. The filter owns
 * its four lists, and access by letter goes through Slot.
 */
#include "gis/exchange/orvik/kindfilter.h"

#include "core/values/values.h"

KAVRA_IMPLEMENT(TFiltrDruhuObjektu, "C_OrvikReader")

void TFiltrDruhuObjektu::DescribeClass(TClassBuilder<TFiltrDruhuObjektu>& b)
{
    using E = TFiltrDruhuObjektu;
    b.prop(
        "Exclude", [](E* e) { return e->Exclude; }, [](E* e, bool v) { e->Exclude = v; });
    b.prop(
        "PropName", [](E* e) { return e->PropName; }, [](E* e, const QString& v) { e->PropName = v; });
}

TFiltrDruhuObjektu::~TFiltrDruhuObjektu()
{
    delete m_bod;
    delete m_lin;
    delete m_plo;
    delete m_txt;
}

// Either case of a letter reaches the same field; null tells the callers that the letter has no
// field.
TIntegerListElement** TFiltrDruhuObjektu::Slot(QChar letter)
{
    switch (letter.toUpper().unicode()) {
    case 'B':
        return &m_bod;
    case 'L':
        return &m_lin;
    case 'P':
        return &m_plo;
    case 'T':
        return &m_txt;
    default:
        return nullptr;
    }
}

void TFiltrDruhuObjektu::SetFiltr(QChar letter, TIntegerListElement* list)
{
    // A null list gets no slot either, so it cannot clear the list held.
    TIntegerListElement** slot = list ? Slot(letter) : nullptr;
    if (!slot) {
        delete list;
        return;
    }
    // Setting the list already held must not free it, as the same pointer is stored again.
    if (*slot != list) delete *slot;
    *slot = list;
}

void TFiltrDruhuObjektu::SetFiltrByArray(QChar letter, const std::vector<qint32>& kinds)
{
    auto* list = new TIntegerListElement();
    for (qint32 k : kinds) list->AddInteger(k);
    SetFiltr(letter, list);
}

TIntegerListElement* TFiltrDruhuObjektu::GetFiltr(QChar letter) const
{
    TIntegerListElement* const* slot = const_cast<TFiltrDruhuObjektu*>(this)->Slot(letter);
    return slot ? *slot : nullptr;
}

bool TFiltrDruhuObjektu::OKDruh(QChar letter, TElement* element) const
{
    if (!element) return Exclude;
    TIntegerListElement* list = GetFiltr(letter);
    bool isNumber = false;
    // " 12 " gives 12; "12a" leaves isNumber false.
    const qint32 kind = element->GetPropertyStringByName(PropName).trimmed().toInt(&isNumber);
    if (!isNumber) return Exclude;
    if (!list) return true;
    // With the list 3, 5 and Exclude off, kind 3 passes and kind 7 does not; with Exclude on it is
    // the reverse.
    return list->ValueExists(kind) ? !Exclude : Exclude;
}

TFiltrDruhuObjektu* BuildKindFilter(const QString& layerKind, TEntity* parameters)
{
    if (!parameters) return nullptr;
    TStringElement* found = nullptr;
    for (int i = 0; i < parameters->Count() && !found; ++i) {
        auto* p = dynamic_cast<TStringElement*>(parameters->Get(i));
        if (p && (p->GetName().startsWith(QLatin1Char('!')) || p->GetName().startsWith(QLatin1Char('-'))))
            found = p;
    }
    if (!found) return nullptr;
    TIntegerListElement* kinds = found->CreateIntegerList();
    if (!kinds) return nullptr;
    auto* filter = new TFiltrDruhuObjektu();
    filter->PropName = found->GetName().mid(1).toUpper().left(255);
    filter->Exclude = found->GetName().startsWith(QLatin1Char('-'));
    const QString kind = layerKind.toUpper();
    QChar letter;
    if (kind == QLatin1String("ARE"))
        letter = QLatin1Char('P');
    else if (kind == QLatin1String("PNT"))
        letter = QLatin1Char('B');
    else if (kind == QLatin1String("LIN"))
        letter = QLatin1Char('L');
    else if (kind == QLatin1String("TXT"))
        letter = QLatin1Char('T');
    // For another layer kind the letter is still null here, so SetFiltr frees kinds.
    filter->SetFiltr(letter, kinds);
    return filter;
}
