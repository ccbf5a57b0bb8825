#pragma once
// Registers the output devices and the device tool in their module order.
void RegisterDeviceClasses();
