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

class TBlockRegister;
class TOrvikAreaElement;
class TOrvikLineElement;
class TOrvikPointElement;
class TOrvikTextElement;

class TOrvikBlockReader : public TOwnerEntity {
    KAVRA_CLASS(TOrvikBlockReader, TOwnerEntity)
public:
    using TBlockInfo = dx::orvik::TBlockInfo;
    using TLin = dx::orvik::TLin;
    using TPlocha = dx::orvik::TPlocha;
    using TRecordFile = dx::orvik::TRecordFile;
    using TSour = dx::orvik::TSour;

    TOrvikBlockReader() = default;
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

    int LineCount() const { return m_lin.Count(); }
    int AreaCount() const { return m_are.Count(); }
    int PointCount() const { return m_pnt.Count(); }
    int TextCount() const { return m_tbx.Count(); }
    int CoordCount() const { return m_crd.Count(); }

    // The elements read (owned by the caller, or by the register's slot
    // and whoever the caller gives them to); none when the record yields
    // no object.
    TOrvikLineElement* ReadLin(qint64 index);
    TOrvikPointElement* ReadLineSymbol(qint64 index);
    TOrvikAreaElement* ReadArea(qint64 index);
    TOrvikPointElement* ReadPoint(qint64 index);
    TOrvikTextElement* ReadText(qint64 index);

    TDoubleCoord SourToModel(const TSour& s) const { return dx::orvik::ToModel(s, m_info.GaussKruger); }

    // A walk along the boundary of an area gives up after this many lines.
    static constexpr int kMaxWalk = 10000;

private:
    void Report(const QString& text);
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
    qint16 m_barva = 0, m_znacka = 0;
    bool m_overrideBarva = false, m_overrideZnacka = false;
};
