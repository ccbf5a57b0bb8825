#pragma once
// Tools: every operation that a script, a menu or another tool can start.
// A tool is configured through its published properties, given an Input,
// run with DoIt and read back through Output; it answers the task messages
// and reports progress and log text to the main tool as engine messages.
#include "core/model/entity.h"
#include "core/model/messages.h"

class TToolModel;

// The entity of a tool's parameter elements.
class TParameters : public TOwnerEntity {
    KAVRA_CLASS(TParameters, TOwnerEntity)
};

class TToolProperties : public TOwnerElement {
    KAVRA_CLASS(TToolProperties, TOwnerElement)
};

class TProgressMessage : public TKavraMessage {
    KAVRA_CLASS(TProgressMessage, TKavraMessage)
public:
    static void DescribeClass(TClassBuilder<TProgressMessage>& b);
    QString ProcessName;
    int MinProgress = 0;
    int MaxProgress = 0;
    int Progress = 0;
};

class TTool : public TOwnerEntity {
    KAVRA_CLASS(TTool, TOwnerEntity)
public:
    // Status word bits.
    enum : quint16 {
        stRunning = 1, stBusy = 2, stBreakWork = 4, stBreakReview = 8, stInProgress = 32,
        stNoProgress = 64, stIdle = 128, stZeroActivity = 256, stHighActivity = 512
    };

    ~TTool() override;
    static void DescribeClass(TClassBuilder<TTool>& b);

    TElement* Input() const { return ElementFromHandle(m_input); }
    TElement* Output() const { return ElementFromHandle(m_output); }
    virtual void SetInput(TElement* e);
    virtual void SetOutput(TElement* e);

    virtual TParameters* GetParameters();
    virtual void SetParameters(TParameters* p);
    virtual TElement* GetNameParameter(const QString& name);
    virtual void SetNameParameter(const QString& name, TElement* e);
    virtual void SetBreakWork(bool v);
    bool BreakWork() const { return m_status & (stBreakWork | stBreakReview); }

    virtual void DoIt();
    virtual bool IsPossibleToQuit() { return true; }
    virtual bool ReadyForZeroActivity();
    virtual void EndZeroActivity();
    virtual void CreateSelfByModel();
    virtual void CreateDynamicPart() {}
    virtual void DestroyDynamicPart() {}
    virtual void UpdateModel();
    virtual void on_tm_StartTask(TKavraMessage*& message, bool& handled);
    virtual void on_tm_QuitTask(TKavraMessage*& message, bool& handled);
    virtual void on_tm_EndTask(TKavraMessage*& message, bool& handled);
    virtual void on_tm_Done(TKavraMessage*& message, bool& handled);
    virtual QString NumberToPropertyName(int number);
    void HandleMessage(TKavraMessage*& message, bool& handled) override;

    // Parameters.
    bool NoParameters() const;
    void AddParameter(TElement* e);
    void AddNamedParameter(TElement* e);
    void FreeParameter(TElement* e);
    void FreeParameters();
    TElement* GetParameter(int index);
    void PutParameter(int index, TElement* e);

    // Positional script arguments.
    QString GetPropertyNumber(int number);
    void SetPropertyNumber(int number, const QString& text);

    // Progress, reported to the main tool.
    void StartProgress(const QString& processName, int minimum, int maximum);
    void SetProgress(int value);
    void SetMaxProgress(int value);
    void SetProgressText(const QString& text);
    void EndProgress();

    TToolModel* SelfModel();
    void SetSelfModel(TToolModel* model);

    bool StatusBit(quint16 bit) const { return m_status & bit; }
    void SetStatusBit(quint16 bit, bool on) { m_status = on ? (m_status | bit) : (m_status & ~bit); }
    bool Busy() const { return StatusBit(stBusy); }
    bool Idle() const { return StatusBit(stIdle); }
    bool InProgress() const { return StatusBit(stInProgress); }
    bool NoProgress() const { return StatusBit(stNoProgress); }
    bool ZeroActivity() const { return StatusBit(stZeroActivity); }
    bool HighActivity() const { return StatusBit(stHighActivity); }
    bool Running() const { return StatusBit(stRunning); }
    void SetHighActivity(bool v);

    int Error = 0;
    bool DynamicTool = false;
    bool Client = false;
    int MuteFileEvents = 0;

private:
    void PostProgress(int number, int value, const QString& text = QString());

    quint16 m_status = 0;
    quint32 m_input = 0;
    quint32 m_output = 0;
    // Kept by reference number: a parameter entity freed through the entity
    // commands reads as absent and is made again on the next use.
    TParameters* heldParameters() const { return dynamic_cast<TParameters*>(ElementFromHandle(m_parameters)); }
    quint32 m_parameters = 0;
};

class TResultTool : public TTool {
    KAVRA_CLASS(TResultTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TResultTool>& b);
    QString Result;
};

class TBooleanTool : public TTool {
    KAVRA_CLASS(TBooleanTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TBooleanTool>& b);
    bool Result = false;
};

// Creates a registered tool by class name, runs it on the input and frees
// it. False when no tool of that name could be created.
bool RunToolByClassName(const QString& className, TElement* input);
