// Precompiled header shared by the project's libraries: the heavy, stable
// Qt and standard headers only.
#pragma once
#include <QString>
#include <QStringList>
#include <QList>
#include <QHash>
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <variant>
