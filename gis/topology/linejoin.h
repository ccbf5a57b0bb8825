#pragma once
// Line joining: makes a set of lines topologically clean. Every line is
// compared with the lines already processed (and with fixed lines): its
// vertices snap onto nearby vertices and segments, crossings and touching
// points become vertices of both lines, duplicated stretches are dropped in
// favour of the existing line, and the lines are cut wherever they meet, so
// that afterwards lines meet only at their end points.
//
// TLineJoiner runs on plain vertex arrays; the script tool over map lines
// hands its lines in and takes the pieces back through TJoinSink.
#include "core/tools/tool.h"
#include "gis/index/qtree.h"
#include "gis/topology/joinrules.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>

// The protocol text file of a joining run. An entry that cannot be written
// is reported once (the first time) and the run goes on without the file.
class TJoinProtocol {
public:
    QString Path;
    bool Use = false;
    // Shows a message; the default goes to the user-interaction service.
    std::function<void(const QString&)> Report;

    // Appends text as one line when Use is set: to the file, made when it
    // does not exist.
    void Add(const QString& text);
    // Creates or empties the file; a failure is not reported.
    void Reset();
    bool Failed() const { return m_failed; }

private:
    bool m_failed = false;
};

// The index of the finished lines: a grid of cells over the run's extent;
// each line is filed in every cell its box touches.
class TLineGrid {
public:
    void Reset(const TDoubleRect& extent, int expectedLines);
    void Add(TJoinLine* line);
    void Remove(TJoinLine* line);
    bool Contains(const TJoinLine* line) const;
    // Every filed line whose box comes within tolerance of r, each once.
    void Query(const TDoubleRect& r, double tolerance, std::vector<TJoinLine*>& out);
    // The filed lines in the order they were filed.
    std::vector<TJoinLine*> Lines() const;
    int Count() const { return m_count; }

private:
    struct Entry {
        TJoinLine* line;
        TDoubleRect box;
    };
    void CellRange(const TDoubleRect& r, int& x0, int& y0, int& x1, int& y1) const;
    TDoubleRect m_extent {};
    double m_cell = 1;
    int m_nx = 1, m_ny = 1;
    std::vector<std::vector<int>> m_cells;  // entry numbers
    std::vector<Entry> m_entries;           // line nullptr: removed
    std::vector<int> m_entryOf;             // per line serial: entry number or -1
    unsigned m_visit = 0;
    int m_count = 0;
};

struct TJoinLinesSettings {
    double SnapDistance = 0;
    double MinLength = 0;
    bool OnlyEnds = false;
    bool SelfTest = false;
    bool CompareOnlyDifferentSource = false;
    double MaxOutputAbscLength = 0;
    double RoundKoef = 0;
    bool DivideOutputLines = false;
    // The join rules find their candidates through an index (see
    // TJoinRuleSettings); off only to compare with the plain walk.
    bool CandidateIndex = true;
    unsigned long long* Examined = nullptr;  // see TJoinRuleSettings
};

// What the caller learns while lines change. Every call comes after the
// pieces concerned are in the output.
class TJoinSink {
public:
    virtual ~TJoinSink() = default;
    // piece replaces a part of line.
    virtual void PieceMade(TJoinLine& line, TJoinLine& piece) = 0;
    // A stretch of line duplicates the existing line (the other way round
    // when swap) and is left out.
    virtual void DuplicateFound(TJoinLine& line, TJoinLine& existing, bool swap) = 0;
    // line is replaced by its pieces and may be freed: said once every piece
    // and duplicate of it was told without a failure.
    virtual void LineReplaced(TJoinLine& line) = 0;
};

class TLineJoiner {
public:
    TJoinLinesSettings Settings;
    TJoinProtocol Protocol;
    TJoinFeedback* Feedback = nullptr;
    TJoinSink* Sink = nullptr;
    // Shows a message box; the default goes to the user-interaction service.
    std::function<void(const QString&)> ShowMessage;

    TLineJoiner();
    ~TLineJoiner();
    TLineJoiner(const TLineJoiner&) = delete;
    TLineJoiner& operator=(const TLineJoiner&) = delete;

    // Lines to join, in input order; fixed lines are never changed but
    // joined to. The joiner keeps them.
    TJoinLine* AddLine(std::vector<TDoubleCoord> coords, int no = -1, const void* source = nullptr);
    TJoinLine* AddFixedLine(std::vector<TDoubleCoord> coords, int no = -1, const void* source = nullptr);
    const std::vector<TJoinLine*>& InputLines() const { return m_input; }

    // Joins the input lines from the last to the first. False when an error
    // ended the run (it was shown); the output then holds what was joined
    // so far and the remaining lines stay as they are.
    bool Run();
    // The joined and fixed lines.
    std::vector<TJoinLine*> Output() const { return m_grid.Lines(); }

    // One line through the comparison with the finished lines and the join
    // rules: the segments of the step (empty when the line was skipped).
    void Compare(TJoinLine& line, TAbscSet& set);

private:
    TJoinLine* NewLine();
    void JoinOne(TJoinLine& line);
    void CollectNearby(TJoinLine& line, TAbscSet& set);
    void Save(TAbscSet& set);
    void SaveRun(TAbscSet& set, int first, int last);
    void Refile(TJoinLine* line);

    std::deque<TJoinLine> m_lines;
    std::vector<TJoinLine*> m_input;
    std::vector<TJoinLine*> m_fixed;
    std::vector<TJoinLine*> m_near;  // scratch of the searches
    TLineGrid m_grid;
};

// ---------------------------------------------------------------- the script tool

// The line quadtree of line joining: a leaf holds up to 128 lines whatever
// MaxLeafCount says, and a divided line's pieces are filed by the joining
// itself, not through the division message.
class TQTreeTopLin : public TRectEntityQTree {
    KAVRA_CLASS(TQTreeTopLin, TRectEntityQTree)
public:
    int GetLeafCapacity() override { return 128; }
    void on_tm_DivideGeometry(TKavraMessage*&, bool&) override { }
};

// Line joining as scripts and the map tools run it. Input: a rect entity
// whose children are the lines to join (other children are ignored);
// output: the line quadtree of every joined and fixed line (it grows to hold
// lines beyond the input's rectangle, so none is missing). A line cut into
// pieces tells its owners of each piece (message tm_DivideGeometry with the
// piece as data, delivered before the next line is joined) and is freed.
class TJoinLines : public TTool {
    KAVRA_CLASS(TJoinLines, TTool)
public:
    ~TJoinLines() override;
    static void DescribeClass(TClassBuilder<TJoinLines>& b);
    void DoIt() override;

    double SnapDistance = 0;
    double MinLength = 0;
    bool OnlyEnds = false;
    bool SelfTest = false;
    bool PrepocitavatPopBodyLinii = false;
    bool CompareOnlyDifferentSource = false;
    double MaxOutputAbscLength = 0;
    double RoundKoef = 0;
    bool DivideOutputLines = false;
    bool UseProtocol = false;
    qint32 ProtocoledLine = 0;

    QString Protocol() const { return m_protocol; }
    // Also creates or empties that file (a failure is not reported).
    void SetProtocol(const QString& path);
    TEntity* FixedLines() const;
    void SetFixedLines(TEntity* e);

private:
    QString m_protocol;
    quint32 m_fixedLines = 0;
};
