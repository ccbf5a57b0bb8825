#pragma once
// Registers the script classes of the Orvik blocks (after the attribute
// tables they build on).
void RegisterExchangeOrvikClasses();
