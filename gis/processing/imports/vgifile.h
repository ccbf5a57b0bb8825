#pragma once
// The text drawings of the digital cadastral map as plain data: the line
// format read line by line, in its two dialects. In the object dialect (a
// ".VGI" file) each parcel arrives as an object ("&O KLADPAR") with its
// number ("&A PARCIS=n.m") and the rings of its boundary; in the older
// level dialect boundary lines lie on level 1 and parcel-number texts on
// level 2 ("&U"). The reader keeps the state of the reading and tells a
// sink what it found: cadastral areas, parcels, holes, finished lines with
// the ring they close, and texts; building map objects is the sink's
// business.
//
// A line is cut into tokens at blanks (space, tab, the zero character); a
// token that starts with a double quote runs to the closing quote, blanks
// inside included. Points are S-JTSK (Y, X) in the file and come out
// negated (X = -Y, Y = -X), shifted first by the header's origin when the
// file's coordinates are relative.
#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace dx::vgi {

struct TVgiPoint {
    double x = 0, y = 0;
};

// Where a finished line goes besides the line layer.
enum class TVgiRing { None, Outer, Hole };

struct TVgiLine {
    std::vector<TVgiPoint> points;
    int accuracy = 0;  // the largest T attribute of its points
    int code = 219;    // the K attribute: 219 a parcel boundary
};

class TVgiSink {
public:
    virtual ~TVgiSink() = default;
    // The header named the cadastral area (object dialect).
    virtual void CadastralArea(int /*code*/) { }
    // A parcel object begins: its number and subnumber.
    virtual void Parcel(int /*number*/, int /*subnumber*/) { }
    // A hole of the current parcel begins.
    virtual void Hole() { }
    // A line of at least two points is finished.
    virtual void Line(const TVgiLine& /*line*/, TVgiRing /*ring*/) { }
    // A parcel-number text; a building plot's starts with "-".
    virtual void Text(const TVgiPoint& /*at*/, const QByteArray& /*text*/) { }
};

// What the reading keeps from line to line, and from the first file to a
// second one.
struct TVgiState {
    bool objectDialect = false;
    bool relative = false;  // coordinates relative to the header's origin
    double x0 = 0, y0 = 0;
    int kvalB = 3;
    int kuKod = 0;
    int coordinateSystem = 0;
    bool trafoRequired = false;
    int lastLevel = 0;
    QByteArray lastObject;
    bool idReading = false;
    bool parcelReading = false;
    bool holeReading = false;
    bool hasArea = false;  // a parcel object gave an area to fill
    bool hasHole = false;
    bool lineReading = false;
    TVgiLine line;
};

// Cuts a line into tokens (see above).
void SplitVgiLine(QByteArrayView line, std::vector<QByteArrayView>& tokens);
// A number with a decimal point or comma, 0 when it is none.
double VgiNumber(QByteArrayView token);
// An integer, 0 when it is none.
int VgiInt(QByteArrayView token);

// True when the bytes start like such a drawing: blanks, then a record
// "&" and a capital letter.
bool IdentifyVgi(const QByteArray& head);

class TVgiReader {
public:
    TVgiReader(TVgiState& state, TVgiSink& sink) : s_(state), sink_(sink) { }
    // Sets the start values of a file: level 0, no object, no open line.
    void BeginFile();
    // One line of the file (without its line end).
    void ProcessLine(QByteArrayView line);
    // Every line of the bytes, then the end of the file: a line left open
    // is dropped.
    void ReadAll(const QByteArray& data);
    void EndFile();

private:
    void StartLine();
    void FinishLine();
    void ReadPoint(size_t at);
    bool InParcelObject() const;
    void SetHoleReading(bool on);
    void Record();

    TVgiState& s_;
    TVgiSink& sink_;
    std::vector<QByteArrayView> t_;
};

}  // namespace dx::vgi
