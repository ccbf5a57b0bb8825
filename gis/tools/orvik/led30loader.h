#pragma once
// The reader of model files of the older generation in which the
// attributes of Orvik objects (kind, colour, symbol, accuracy) were
// separate property records that the geometries referred to. Those record
// classes are gone; each is read as the Orvik element class of today:
//
//   class record in the file   class made
//   TOrvikAreaProps            TOrvikAreaElement
//   TOrvikLineProps            TOrvikLineElement
//   TOrvikPointProps           TOrvikPointElement
//   TOrvikTextProps            TOrvikTextElement
//   any other                  itself
//
// (names compared without regard to case). A geometry whose record refers
// to such an element either becomes that element's geometry (with
// OrvikElements set) or takes the element's kind, colour, symbol and
// accuracy as its name, joined by "," ("210,3,0,2"); the reference itself is
// not kept in the geometry. Everything else is the model-file reader's
// (TStreamLoader: the file, the class and element records, children and
// references, the root as the output).
#include "core/stream/loader.h"

#include <utility>
#include <vector>

class TLed30Loader : public TStreamLoader {
    KAVRA_CLASS(TLed30Loader, TStreamLoader)
public:
    static void DescribeClass(TClassBuilder<TLed30Loader>& b);

    // Switches the geometries to their Orvik elements (the entity itself is
    // neither filled nor owned); none names the geometries instead.
    TEntity* OrvikElements() const;
    void SetOrvikElements(TEntity* e);

    // 0 is FileName, 1 OrvikElements.
    QString NumberToPropertyName(int number) override;
    // The class of a class record: the record classes above are mapped;
    // _AS keeps the index of the last such record (-1 after any other
    // class record). A character property stored for today's wide
    // character one (or the other way round) is read as the reader reads
    // either.
    void AddClass(const QString& name) override;
    // A reference from a geometry to an Orvik element is taken as above;
    // any other value goes to the reader.
    bool SetProperty(int index, TTypeKind kind, const TPropValue& value) override;
    // The geometries go to their Orvik elements before the reader hands
    // the model over.
    void Finish() override;

    // The class made for a class name of the file.
    static QString MappedClassName(const QString& name, bool* isPropsRecord = nullptr);

    qint32 _AS = -1;
    // Kept for scripts; the loading does not use them.
    quint32 ARE_SRF = 0, PNT_SRF = 0, ARE_TEZ = 0, PNT_TEZ = 0;
    quint32 _AT = 0, _PS = 0, _PT = 0, LastGeometry = 0, LastTopE = 0;

protected:
    void Discard() override;

private:
    quint32 m_orvikElements = 0;
    // (Orvik element, geometry) pairs to join once the file is read.
    std::vector<std::pair<quint32, quint32>> m_attach;
};
