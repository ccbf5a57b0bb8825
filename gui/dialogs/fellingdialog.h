#pragma once
// The dialog that asks by how many percent the owners' felling limits are
// raised before their maximum felling is computed.
#include <QDialog>
