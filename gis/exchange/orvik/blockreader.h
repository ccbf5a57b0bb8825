#pragma once
// The reader of one Orvik block: its record files held whole, each object
// read by its record index into an Orvik map element (a line with its
// vertices, an area as the polygon of its boundary lines, a point, a line's
// point symbol, a text with its label), registered in the block register
// so that an object read before is found again instead of read twice.
// Every reference a record holds (vertices, lines, areas) is followed only
// inside its file; positions become model coordinates through the block's
// coordinate system (negated for S-JTSK, as they stand for Gauss-Krüger).
// What cannot be read is reported in the protocol (engine message 8).
#include "core/model/entity.h"
#include "gis/exchange/orvik/blockfiles.h"

#include <QString>

#include <functional>
#include <memory>

class TAreaElement;
class TBlockRegister;
class TCondition;
class TFiltrDruhuObjektu;
class TPolyLineAreaElement;
class TOrvikAreaElement;
class TOrvikLineElement;
class TOrvikPointElement;
class TOrvikTextElement;

class TOrvikBlockReader : public TOwnerEntity {
    KAVRA_CLASS(TOrvikBlockReader, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TOrvikBlockReader>& b);
    using TBlockInfo = dx::orvik::TBlockInfo;
    using TLin = dx::orvik::TLin;
    using TPlocha = dx::orvik::TPlocha;
    using TRecordFile = dx::orvik::TRecordFile;
    using TSour = dx::orvik::TSour;

    TOrvikBlockReader();
    ~TOrvikBlockReader() override;
    // Reads the block's files and INFO.TXT; a missing file is an empty one.
    explicit TOrvikBlockReader(const QString& blockDir);
    bool Open(const QString& blockDir);
    // The block's files given as their bytes (a block held in memory).
    void Assign(const QString& blockDir, const QByteArray& crd, const QByteArray& lin, const QByteArray& are,
        const QByteArray& pnt, const QByteArray& tbx, const QByteArray& ttx, const QByteArray& info);

    QString BlockName() const { return m_blockDir; }
    const TBlockInfo& Info() const { return m_info; }
    bool GaussKruger() const { return m_info.GaussKruger; }

    // The register objects are found in and added to; none: nothing is
    // looked up or registered.
    void SetRegister(TBlockRegister* reg) { m_register = reg; }
    TBlockRegister* Register() const { return m_register; }

    // A line whose larger rectangle side is below MinSize keeps its two end
    // vertices only.
    double MinSize = 0;
    // Colour and style given to every element read, when set.
    void SetBarva(qint16 v)
    {
        m_barva = v;
        m_overrideBarva = true;
    }
    void SetZnacka(qint16 v)
    {
        m_znacka = v;
        m_overrideZnacka = true;
    }

    // ---- What a pass keeps ----
    // A condition each element must meet (the element its subject); empty:
    // every element. A condition that cannot be compiled or run is shown
    // once per element and lets the element through.
    QString Condition;
    // Records whose rectangle does not overlap these model limits are not
    // read (lines, line symbols and areas).
    void SetRectLimits(const TDoubleRect& limits)
    {
        m_rectLimits = limits;
        m_hasRectLimits = true;
    }
    void ClearRectLimits() { m_hasRectLimits = false; }
    bool HasRectLimits() const { return m_hasRectLimits; }
    const TDoubleRect& RectLimits() const { return m_rectLimits; }
    // The kind filter, owned from now on (none: every kind).
    void SetFiltrDruhu(TFiltrDruhuObjektu* filter);
    TFiltrDruhuObjektu* FiltrDruhu() const { return m_filter.get(); }
    // Told of every new line, area and point that a pass keeps.
    std::function<void(TElement*)> OnNewObject;
    // Sets the published property of this reader named by each "@name"
    // text element of the list; other items are ignored.
    void SetProps(TEntity* list);

    bool OKFiltrDruhu(QChar letter, TElement* element) const;
    bool OKCondition(TElement* element);
    bool OKRectLimits(const dx::orvik::TObdelnik& r) const;
    // The model rectangle of a record's two corners, sorted.
    TDoubleRect GetRect(const dx::orvik::TObdelnik& r) const;

    int LineCount() const { return m_lin.Count(); }
    int AreaCount() const { return m_are.Count(); }
    int PointCount() const { return m_pnt.Count(); }
    int TextCount() const { return m_tbx.Count(); }
    int CoordCount() const { return m_crd.Count(); }

    // The elements read (owned by the caller, or by the register's slot
    // and whoever the caller gives them to); none when the record yields
    // no object.
    TOrvikLineElement* ReadLin(qint64 index);
    // Whether the lines that areas are made of pass the selection too
    // (kind filter, condition, limits, MinSize, overrides); the block
    // import reads them without it.
    bool SelectBoundaryLines = false;
    TOrvikPointElement* ReadLineSymbol(qint64 index);
    // An area as the polygon of its boundary (the walk's vertices).
    TOrvikAreaElement* ReadArea(qint64 index);
    // An area whose shape is made of its boundary lines, each line read by
    // ReadLin (so found again in the register and shared with the line
    // layer and the neighbouring area).
    TOrvikAreaElement* ReadAreaLines(qint64 index);
    // The ring that the surroundings of the enclave at this index need as
    // a hole, made of lines like ReadAreaLines; none when the enclave's
    // boundary meets no line of its parent or of the outside.
    TPolyLineAreaElement* ReadHole(qint64 index);
    // The area of a usable record built, neither registered nor tested:
    // as the polygon of its boundary, or made of its boundary lines.
    std::unique_ptr<TOrvikAreaElement> BuildBoundary(const TPlocha& a);
    std::unique_ptr<TOrvikAreaElement> BuildAreaLines(const TPlocha& a);
    // Registers a new area and keeps it when it passes the kind filter and
    // the condition (telling OnNewObject); frees it otherwise.
    TOrvikAreaElement* AcceptArea(std::unique_ptr<TOrvikAreaElement> area);
    // Whether a record of the area file is one the reader takes.
    bool AreaRecord(qint64 index, TPlocha& out) const;
    TOrvikPointElement* ReadPoint(qint64 index);
    TOrvikTextElement* ReadText(qint64 index);

    TDoubleCoord SourToModel(const TSour& s) const { return dx::orvik::ToModel(s, m_info.GaussKruger); }

    // A walk along the boundary of an area gives up after this many lines.
    static constexpr int kMaxWalk = 10000;

protected:
    // Posts the text into the protocol (engine message 8).
    void Report(const QString& text);

private:
    // Keeps a new element that passes the filter and the condition (telling
    // OnNewObject), frees one that does not.
    TOrvikLineElement* ReadLine(qint64 index, bool select);
    bool IsOutsideArea(qint32 number) const;
    template <class E> E* Accept(std::unique_ptr<E> element, QChar letter, bool notify);
    // The walk along the lines of an area from a line and side; false when
    // a line cannot be read or the walk does not close.
    bool WalkLines(TPolyLineAreaElement* target, qint32 areaNo, qint32 startNo, bool startLeft, bool hole);
    // The line record of an index; false outside the file.
    bool LinRecord(qint64 index, TLin& out) const;
    bool FindFirstLine(const TPlocha& area, TLin& first, bool& left, qint32& firstIndex);
    bool NextLine(const TLin& line, bool left, TLin& next, bool& nextLeft) const;
    void ApplyOverrides(qint16& barva, qint16& znacka) const;

    QString m_blockDir;
    TBlockInfo m_info;
    TRecordFile m_crd, m_lin, m_are, m_pnt, m_tbx;
    QStringList m_labels;
    TBlockRegister* m_register = nullptr;
    // The register of a reader given none, made when areas are read of
    // lines: the lines they share need an owner.
    std::unique_ptr<TBlockRegister> m_ownRegister;
    qint16 m_barva = 0, m_znacka = 0;
    bool m_overrideBarva = false, m_overrideZnacka = false;
    TDoubleRect m_rectLimits;
    bool m_hasRectLimits = false;
    std::unique_ptr<TFiltrDruhuObjektu> m_filter;
    // The condition compiled once for its text.
    std::unique_ptr<TCondition> m_condition;
    QString m_conditionText;
    bool m_conditionFailed = false;
};
