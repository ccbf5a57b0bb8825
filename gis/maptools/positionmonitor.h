#pragma once
// The position monitor of the embedded map: a monitor of the link tool
// that sees every mouse move over the map, whatever tool is active, and
// reports the pointer's model coordinates, the stand group under it (its
// forest unit, compartment, sub-compartment, stand and designation) and the
// parcel part under it (cadastral area, parcel number and subdivision).
#include "gis/maptools/unitindex.h"
#include "gis/tools/interaction.h"

#include <functional>

class TLHCPositionMonitor : public TInterfaceTool {
    KAVRA_CLASS(TLHCPositionMonitor, TInterfaceTool)
public:
    static void DescribeClass(TClassBuilder<TLHCPositionMonitor>& b);

    // The monitor works only while active; switching it on reactivates it.
    void SetActive(bool v);
    // The models are looked up again and the last position, stand group
    // and parcel part forgotten, so that the next move reports afresh;
    // called after every load of data.
    void Reactivate();
    // The whole work; the move stays unhandled for the active tool.
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    bool IKnowIDontHaveAnyCursors() override { return true; }

    bool MonitorCoords = false;
    bool MonitorLHC = false;
    bool MonitorParcely = false;
    std::function<void(double x, double y)> OnCoordsChange;
    std::function<void(
        qint32 lhc, qint32 oddeleni, const QString& dilec, const QString& porost, const QString& skupina)>
        OnLHCChange;
    std::function<void(qint32 katastr, qint32 parcis, qint32 parpod)> OnParcelyChange;

    double LastX() const { return m_lastX; }
    double LastY() const { return m_lastY; }
    TElement* LastParcast() const { return ElementFromHandle(m_lastParcast); }
    TElement* LastSkupina() const { return ElementFromHandle(m_lastSkupina); }

private:
    TStandGroupIndex m_groups;
    TParcelPartIndex m_parts;
    double m_lastX = 0;
    double m_lastY = 0;
    quint32 m_lastParcast = 0;
    quint32 m_lastSkupina = 0;
    bool m_busy = false;
};

// The designations a stand group reports: its forest unit and compartment
// numbers (0 without), its sub-compartment and stand as one character each
// and its name.
struct TStandGroupPlace {
    qint32 lhc = 0;
    qint32 oddeleni = 0;
    QString dilec;
    QString porost;
    QString skupina;
};
TStandGroupPlace PlaceOf(const Tgis_PorostniSkupina* group);
