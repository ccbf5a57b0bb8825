#pragma once
// TDavkovaOperace: the script face of the runner (batch.h). A script names
// the unit, the operation and its parameters, optionally the compartments
// and whether to save, then writes true to Spust and reads the protocol:
//
//   D = CREATE(DavkovaOperace, d)
//   D.Celek = U
//   D.Operace = "PostarsiDyn"
//   D.Parametry = "10"
//   D.Spust = "True"
//   D.Protokol ... D.Zmenenych ... D.Vysledek
//
// What a script gets wrong (an unknown operation, a wrong count of
// parameters, a text that is no number, no unit) is told to the user as an
// error in Czech and nothing is run; the script goes on.
#include "core/model/entity.h"
#include "forest/batch/batch.h"

class TLesniCelek;

class TDavkovaOperace : public TOwnerElement {
    KAVRA_CLASS(TDavkovaOperace, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TDavkovaOperace>& b);

    // The unit (not owned; kept by reference number, so a unit freed
    // elsewhere reads as none).
    TLesniCelek* Celek() const;
    void SetCelek(TLesniCelek* celek);
    // The operation's name as the table lists it; an unknown one is
    // refused with a message (and the name kept, so Spust refuses too).
    QString Operace() const { return m_operace; }
    void SetOperace(const QString& name);
    // The parameters as texts separated by ";", in the operation's order;
    // an empty or missing text takes the parameter's default.
    QString Parametry() const { return m_parametry; }
    void SetParametry(const QString& v) { m_parametry = v; }
    // Compartment numbers separated by ";", "," or blanks; empty: all.
    QString Oddeleni() const;
    void SetOddeleni(const QString& v);
    // Whether changed compartments are saved; until set, by the operation's
    // kind (an editing operation saves, a filter does not).
    bool Ukladat() const;
    void SetUkladat(bool v);
    // Runs the operation when given true.
    void Spust(bool run);

    // The protocol of the last run as lines (batch.h); empty before one.
    QString Protokol() const;
    qint64 Vysledek() const { return m_protokol.vysledek; }
    qint32 Zmenenych() const { return m_protokol.Zmenenych(); }
    // Every operation of the table, one a line: name, caption and the
    // parameters with their kinds and defaults.
    static QString SeznamOperaci();

private:
    quint32 m_celek = 0;
    QString m_operace;
    QString m_parametry;
    QList<qint32> m_oddeleni;
    std::optional<bool> m_ukladat;
    TDavkaProtokol m_protokol;
    bool m_probehla = false;
};
