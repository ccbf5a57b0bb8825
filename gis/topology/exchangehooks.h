#pragma once
// What line joining and geometry cleaning need of the exchange formats,
// which are built above this layer: that module installs its own answers
// when it registers its classes. Until then a map object belongs to no
// object register, and the line map object of the exchange formats is known
// by its registered class name.
#include "core/model/element.h"

class TExchangeServices {
public:
    virtual ~TExchangeServices() = default;
    // The object register of a map object, compared for identity only (to
    // tell lines of the same source); none here.
    virtual const TElement* ObjectRegister(const TElement* mapObject) const;
    // The element is the line map object of the exchange formats: its class
    // is, or descends from, the class registered as "TOrvikLineElement".
    virtual bool IsExchangeLine(const TElement* element) const;
};

// The installed services; the default answers as above.
TExchangeServices& ExchangeServices();
// Installs services (not owned; nullptr brings the default back) and
// returns the ones installed before.
TExchangeServices* SetExchangeServices(TExchangeServices* services);
