#pragma once
// Coordinate systems of exchange files and outside data sets. The model
// keeps every coordinate in one internal system (ICS): metres, X to the
// east, Y to the north. A system object converts single triples and
// coordinate elements between its own axes and the ICS. Systems are known
// by a one-byte ID: S-JTSK (1), whose coordinates are the ICS ones with
// every sign inverted, and Gauss-Krüger (2), which is the ICS unchanged.
// The application's world keeps them in its library (wcsworld.h).
#include "core/model/entity.h"

class TCoordinate;

// The values of a triple: extended reals, as the exchange files carry them.
using TWCSReal = long double;

class TWCS : public TElement {
    KAVRA_CLASS(TWCS, TElement)
public:
    static void DescribeClass(TClassBuilder<TWCS>& b);

    // The system's ID (not the element's ID of the model files).
    virtual quint8 WCSID() const { return m_id; }
    virtual void SetWCSID(quint8 id) { m_id = id; }
    // The names of the system's three axes, in the order of its triples.
    virtual QString Coord1Name() const { return m_coordNames[0]; }
    virtual QString Coord2Name() const { return m_coordNames[1]; }
    virtual QString Coord3Name() const { return m_coordNames[2]; }
    virtual void SetCoord1Name(const QString& name) { m_coordNames[0] = name; }
    virtual void SetCoord2Name(const QString& name) { m_coordNames[1] = name; }
    virtual void SetCoord3Name(const QString& name) { m_coordNames[2] = name; }

    // Own triple to ICS and back; the base system knows no axes and leaves
    // the outputs as they are.
    virtual void GiveICS(TWCSReal crd1, TWCSReal crd2, TWCSReal crd3, TWCSReal& x, TWCSReal& y, TWCSReal& z);
    virtual void GiveDEZFromICS(
        TWCSReal x, TWCSReal y, TWCSReal z, TWCSReal& crd1, TWCSReal& crd2, TWCSReal& crd3);
    // Converts the element in place and returns it.
    virtual TCoordinate* RecalculateToICS(TCoordinate* coord) { return coord; }
    virtual TCoordinate* RecalculateFromICS(TCoordinate* coord) { return coord; }

private:
    quint8 m_id = 0;
    QString m_coordNames[3];
};

// A system that also relates to WGS84. The conversions between WGS84 and
// the national systems belong to the map tools; the systems here leave the
// outputs as the caller set them.
class TGeographic_DEZ : public TWCS {
    KAVRA_CLASS(TGeographic_DEZ, TWCS)
public:
    virtual void GiveWGS84(
        TWCSReal crd1, TWCSReal crd2, TWCSReal crd3, TWCSReal& x, TWCSReal& y, TWCSReal& z);
    virtual void GiveDEZFromWGS84(
        TWCSReal x, TWCSReal y, TWCSReal z, TWCSReal& crd1, TWCSReal& crd2, TWCSReal& crd3);
};

// S-JTSK: a triple (Y, X, height) is the ICS (X, Y, Z) with every sign
// inverted, the height included; the conversion is its own inverse.
class TJTSK : public TGeographic_DEZ {
    KAVRA_CLASS(TJTSK, TGeographic_DEZ)
public:
    quint8 WCSID() const override { return 1; }
    QString Coord1Name() const override { return QStringLiteral("Y"); }
    QString Coord2Name() const override { return QStringLiteral("X"); }
    QString Coord3Name() const override { return QStringLiteral("Vyska"); }
    void GiveICS(TWCSReal crd1, TWCSReal crd2, TWCSReal crd3, TWCSReal& x, TWCSReal& y, TWCSReal& z) override;
    void GiveDEZFromICS(
        TWCSReal x, TWCSReal y, TWCSReal z, TWCSReal& crd1, TWCSReal& crd2, TWCSReal& crd3) override;
    TCoordinate* RecalculateToICS(TCoordinate* coord) override;
    TCoordinate* RecalculateFromICS(TCoordinate* coord) override;
};

// Gauss-Krüger: the ICS itself.
class TGauss_Kruger : public TGeographic_DEZ {
    KAVRA_CLASS(TGauss_Kruger, TGeographic_DEZ)
public:
    quint8 WCSID() const override { return 2; }
    QString Coord1Name() const override { return QStringLiteral("X"); }
    QString Coord2Name() const override { return QStringLiteral("Y"); }
    QString Coord3Name() const override { return QStringLiteral("Z"); }
    void GiveICS(TWCSReal crd1, TWCSReal crd2, TWCSReal crd3, TWCSReal& x, TWCSReal& y, TWCSReal& z) override;
    void GiveDEZFromICS(
        TWCSReal x, TWCSReal y, TWCSReal z, TWCSReal& crd1, TWCSReal& crd2, TWCSReal& crd3) override;
};

// The systems of a world, at most one per ID in practice.
class TWCSLibrary : public TOwnerEntity {
    KAVRA_CLASS(TWCSLibrary, TOwnerEntity)
public:
    // The first system with the ID, in child order. A missing S-JTSK (1)
    // or Gauss-Krüger (2) is made and added as the last child; any other
    // ID gives none and adds nothing.
    TWCS* GetWCSID(quint8 id);
};
