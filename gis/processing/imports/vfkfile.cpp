/*
 * Loads an exchange file and walks through it line by line, keeping the columns of each block met
 * so far. TVfkReader::Next cuts a line into fields, tells its kind from the letter after "&", and
 * then either redefines a block's columns or lines the row's values up with them. A definition
 * therefore has to come before the rows that use it. Lines, names and values are views into the
 * reader's own bytes, so they must not outlive the reader; numbers and texts are converted only
 * when a caller passes a value to the helper functions.
 */
#include "gis/processing/imports/vfkfile.h"

#include "platform/encoding/codepage.h"
#include "platform/encoding/czechletters.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace dx::vfk {

int TVfkBlock::Column(QByteArrayView column) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (QByteArrayView(columns[i]) == column) return int(i);
    return -1;
}

// A doubled quote inside a text flips the state twice and leaves it unchanged, so "a""b;c" stays
// one field. The result has at least one field, even for an empty line, and the fields point into
// the line's bytes.
void SplitVfkLine(QByteArrayView line, std::vector<QByteArrayView>& fields)
{
    fields.clear();
    const char* p = line.data();
    const qsizetype n = line.size();
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted) {
            fields.emplace_back(p + start, i - start);
            start = i + 1;
        }
    }
    fields.emplace_back(p + start, n - start);
}

QByteArrayView Unquote(QByteArrayView value)
{
    // The size check keeps a lone quote from being taken as both the opening and the closing one.
    // Doubled quotes inside the text stay doubled.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.sliced(1, value.size() - 2);
    return value;
}

int VfkInt(QByteArrayView value)
{
    // Digits with an optional sign, blanks around them allowed.
    qsizetype i = 0, n = value.size();
    while (i < n && (value[i] == ' ' || value[i] == '\t')) ++i;
    while (n > i && (value[n - 1] == ' ' || value[n - 1] == '\t')) --n;
    if (i >= n) return 0;
    bool negative = false;
    if (value[i] == '-' || value[i] == '+') {
        negative = value[i] == '-';
        ++i;
    }
    if (i >= n) return 0;
    long long v = 0;
    for (; i < n; ++i) {
        const char c = value[i];
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
        // Checked after each digit, so a long run of digits returns 0 before v itself can
        // overflow.
        if (v > 2147483647LL) return 0;
    }
    return int(negative ? -v : v);
}

double VfkReal(QByteArrayView value)
{
    char buf[64];
    qsizetype i = 0, n = value.size();
    while (i < n && (value[i] == ' ' || value[i] == '\t')) ++i;
    while (n > i && (value[n - 1] == ' ' || value[n - 1] == '\t')) --n;
    // One byte of the buffer is kept for the terminating zero that strtod needs, so a number may
    // have at most 63 characters.
    if (i >= n || n - i >= qsizetype(sizeof buf)) return 0;
    qsizetype k = 0;
    for (; i < n; ++i) {
        const char c = value[i];
        // Keeps out words such as "inf" and "nan" and hexadecimal forms, which strtod would
        // accept.
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == ',' || c == 'e' || c == 'E'))
            return 0;
        buf[k++] = c == ',' ? '.' : c;
    }
    buf[k] = 0;
    char* end = nullptr;
    const double v = std::strtod(buf, &end);
    // The end check refuses text that is only partly a number, such as "1-2", and the finite check
    // refuses overflow such as "1e400".
    if (end != buf + k || !std::isfinite(v)) return 0;
    return v;
}

QString DecodeVfkText(QByteArrayView bytes, bool utf8)
{
    if (utf8) return QString::fromUtf8(bytes);
    return dx::encoding::fromCodePage(dx::encoding::Latin2ToWin(bytes.toByteArray()), "CP1250");
}

bool IdentifyVfk(const QByteArray& head)
{
    QByteArrayView v(head);
    if (v.startsWith("\xEF\xBB\xBF")) v = v.sliced(3);
    return v.startsWith("&H");
}

bool OpenVfk(const QString& path, QByteArray* data, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    *data = file.readAll();
    // readAll cannot report a failure itself, so the file's error state is asked afterwards. By
    // then data may already hold part of the file.
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

// The bytes are kept as a member because every view handed out points into them. Reading starts
// behind a byte order mark, as the first line would otherwise not begin with "&".
TVfkReader::TVfkReader(const QByteArray& data) : data_(data)
{
    if (QByteArrayView(data_).startsWith("\xEF\xBB\xBF")) next_ = 3;
}

TVfkBlock* TVfkReader::BlockNamed(QByteArrayView name)
{
    // Rows of one block follow each other: the block of the line before
    // is tried first.
    if (lastBlock_ && QByteArrayView(lastBlock_->name) == name) return lastBlock_;
    // The map key is a copy of the name. A name not met before gets a block without columns, and a
    // block keeps its address when others are added.
    const QByteArray key = name.toByteArray();
    auto it = blocks_.find(key);
    if (it == blocks_.end()) {
        auto block = std::make_unique<TVfkBlock>();
        block->name = key;
        it = blocks_.emplace(key, std::move(block)).first;
    }
    lastBlock_ = it->second.get();
    return lastBlock_;
}

// Replaces the columns instead of adding to them. Fields before first are skipped, and a field is
// cut at its first blank, so "ID N30" becomes "ID".
void TVfkReader::Define(TVfkBlock* block, size_t first)
{
    block->columns.clear();
    for (size_t i = first; i < fields_.size(); ++i) {
        QByteArrayView f = fields_[i];
        const qsizetype blank = f.indexOf(' ');
        if (blank >= 0) f = f.first(blank);
        block->columns.push_back(f.toByteArray());
    }
    ++block->generation;
}

bool TVfkReader::Next()
{
    const qsizetype n = data_.size();
    if (next_ >= n) return false;
    const char* p = data_.constData();
    position_ = next_;
    const void* nl = std::memchr(p + next_, '\n', size_t(n - next_));
    qsizetype end = nl ? static_cast<const char*>(nl) - p : n;
    next_ = nl ? end + 1 : n;
    // The comparison with position_ keeps an empty line from looking at the byte before its start.
    if (end > position_ && p[end - 1] == '\r') --end;
    line_ = QByteArrayView(p + position_, end - position_);
    // Cleared before the early returns below, so that a line of kind Other shows no name, block or
    // values of the line before it.
    name_ = {};
    block_ = nullptr;
    values_.clear();
    kind_ = TVfkLineKind::Other;
    // Blank and foreign lines still return true; false is kept for the end of the data.
    if (line_.size() < 2 || line_[0] != '&') return true;
    SplitVfkLine(line_, fields_);
    const QByteArrayView head = fields_[0];
    // A first field of "&" alone ("&;...") names nothing.
    if (head.size() < 2) return true;
    switch (head[1]) {
    case 'H':
        kind_ = TVfkLineKind::Header;
        name_ = head.sliced(2);
        // The header of the cadastral areas carries their columns.
        if (name_ == "KATUZE") Define(BlockNamed(name_), 1);
        break;
    case 'B':
        kind_ = TVfkLineKind::Block;
        name_ = head.sliced(2);
        block_ = BlockNamed(name_);
        Define(block_, 1);
        break;
    case 'D': {
        kind_ = TVfkLineKind::Data;
        name_ = head.sliced(2);
        block_ = BlockNamed(name_);
        // With 4 columns, a row of 6 values keeps the first 4, and a row of 1 value is filled up
        // to 4 with empty views. A block never defined has 0 columns, so its rows have no values.
        const size_t columns = block_->columns.size();
        const size_t given = fields_.size() - 1;
        values_.assign(fields_.begin() + 1, fields_.begin() + 1 + qsizetype(std::min(columns, given)));
        // Columns past the row's last value are empty.
        values_.resize(columns);
        break;
    }
    // The end line only sets the kind; reading goes on if more lines follow and the caller keeps
    // calling.
    case 'K':
        kind_ = TVfkLineKind::End;
        break;
    default:
        break;
    }
    return true;
}

}  // namespace dx::vfk
