#pragma once
// The cadastral exchange text file as plain data: the format driver that
// recognises such a file, loads it and reads it line by line. A line is a
// header ("&H"), a block definition ("&B" and the block's name, then its
// columns, each a name and a type after a blank) or a data row ("&D" and
// the block's name, then its values in the order of the block's columns).
//
// Fields are separated by ";"; a ";" inside a quoted text belongs to the
// text. A row with fewer values than its block has columns leaves the
// remaining columns empty; values beyond the last column are dropped. The
// values are handed out as written, quotes and all; Unquote takes the
// enclosing pair away where a text is meant.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace dx::vfk {

enum class TVfkLineKind { Header, Block, Data, End, Other };

// The columns of one block, as its last definition gave them.
struct TVfkBlock {
    QByteArray name;
    std::vector<QByteArray> columns;
    // Bumped by every definition of the block, so that a reader of its
    // rows knows when to look its columns up again.
    int generation = 0;
    // The position of a column, -1 when the block has none of that name.
    int Column(QByteArrayView column) const;
};

// Cuts a line at every ";" outside double quotes.
void SplitVfkLine(QByteArrayView line, std::vector<QByteArrayView>& fields);

// One pair of enclosing double quotes taken away.
QByteArrayView Unquote(QByteArrayView value);
// An integer, 0 for anything that is not one.
int VfkInt(QByteArrayView value);
// A real with a decimal point or a decimal comma, 0 for anything else.
double VfkReal(QByteArrayView value);
// A text of the file: UTF-8 when the file says so, else ISO 8859-2.
QString DecodeVfkText(QByteArrayView bytes, bool utf8);

// True when the bytes start like an exchange file: an optional UTF-8 byte
// order mark, then a header line "&H".
bool IdentifyVfk(const QByteArray& head);

// Loads the whole file; false with error set when it cannot be read.
bool OpenVfk(const QString& path, QByteArray* data, QString* error);

// Reads the lines of a loaded file one after another.
class TVfkReader {
public:
    explicit TVfkReader(const QByteArray& data);

    // Moves to the next line; false at the end of the data.
    bool Next();

    TVfkLineKind Kind() const { return kind_; }
    // The whole line without its line end.
    QByteArrayView Line() const { return line_; }
    // After "&H", "&B" or "&D": the header's or block's name.
    QByteArrayView Name() const { return name_; }
    // The block of a definition or data row (a row of a block never
    // defined has one without columns).
    const TVfkBlock* Block() const { return block_; }
    // The value of a column of the current data row; empty past the
    // row's values or for a negative column.
    QByteArrayView Value(int column) const
    {
        return column >= 0 && size_t(column) < values_.size() ? values_[size_t(column)] : QByteArrayView();
    }
    int ValueCount() const { return int(values_.size()); }
    // Byte position of the line's start.
    int64_t Position() const { return position_; }
    int64_t Size() const { return data_.size(); }

private:
    TVfkBlock* BlockNamed(QByteArrayView name);
    void Define(TVfkBlock* block, size_t first);

    QByteArray data_;
    int64_t next_ = 0;
    int64_t position_ = 0;
    TVfkLineKind kind_ = TVfkLineKind::Other;
    QByteArrayView line_;
    QByteArrayView name_;
    TVfkBlock* block_ = nullptr;
    TVfkBlock* lastBlock_ = nullptr;
    std::vector<QByteArrayView> fields_;
    std::vector<QByteArrayView> values_;
    std::map<QByteArray, std::unique_ptr<TVfkBlock>> blocks_;
};

}  // namespace dx::vfk
