#pragma once
// Model files of the older generation written value by value (the format
// of core/stream/format.h): class records naming classes that no longer
// exist, such as the Orvik property records, and element records that
// refer to them. For the tests and the fuzz target's seeds.
#include "core/model/typeinfo.h"
#include "core/stream/format.h"
#include "core/stream/valuestream.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace dx::orvik_test {

class TOldModelFile {
public:
    TOldModelFile() : m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer = std::make_unique<TTaggedWriter>(&m_buffer);
        m_writer->WriteSignature(kKvrSignature);
        m_writer->WriteString(QString::fromLatin1(kKvrProducer));
        m_writer->WriteString(QString::fromLatin1(kKvrVersion));
        m_writer->WriteString(QString::fromLatin1(kKvrNoComment));
        m_writer->WriteListBegin();
    }

    // A class record; answers its index.
    int Class(const QString& name, const std::vector<std::pair<QString, TTypeKind>>& props)
    {
        m_writer->WriteInteger(kClassRecord);
        m_writer->WriteString(name);
        m_writer->WriteInteger(m_classes);
        m_writer->WriteListBegin();
        for (const auto& [prop, kind] : props) {
            m_writer->WriteString(prop);
            m_writer->WriteInteger(int(kind));
        }
        m_writer->WriteListEnd();
        return m_classes++;
    }

    // One value of an element record, by the property's index in its
    // class record.
    struct Value {
        int index;
        std::function<void(TTaggedWriter&)> write;
    };
    static Value Int(int index, qint32 v)
    {
        return {index, [v](TTaggedWriter& w) { w.WriteInteger(v); }};
    }
    static Value Text(int index, const QString& v)
    {
        return {index, [v](TTaggedWriter& w) { w.WriteString(v); }};
    }
    // A reference to the element record of that number.
    static Value Ref(int index, qint32 number) { return Int(index, number); }

    // An element record of the class; answers its number.
    int Element(int classIndex, const std::vector<Value>& values, const std::vector<int>& children = {})
    {
        m_writer->WriteInteger(classIndex);
        m_writer->WriteInteger(m_elements);
        m_writer->WriteListBegin();
        for (const Value& v : values) {
            m_writer->WriteInteger(v.index);
            v.write(*m_writer);
        }
        m_writer->WriteListEnd();
        if (children.empty()) {
            m_writer->WriteInteger(kNoChildren);
        } else {
            m_writer->WriteInteger(kChildList);
            m_writer->WriteListBegin();
            for (int c : children) m_writer->WriteInteger(c);
            m_writer->WriteListEnd();
        }
        return m_elements++;
    }

    // The file's bytes, the record list closed.
    QByteArray Bytes()
    {
        m_writer->WriteListEnd();
        m_writer->Flush();
        m_writer.reset();
        m_buffer.close();
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<TTaggedWriter> m_writer;
    int m_classes = 0;
    int m_elements = 0;
};

// A small older model: a layer ("LIN", the root) holding an Orvik line
// property record (kind 210, colour 3, symbol 0, accuracy 2; its class
// named as given) and a line that refers to it by a property of today's
// line class no longer has.
inline QByteArray OrvikLineModel(const QString& propsClass = QStringLiteral("TOrvikLineProps"))
{
    TOldModelFile f;
    const int layer = f.Class(QStringLiteral("TOwnerEntity"), {{QStringLiteral("Name"), tkLString}});
    const int line = f.Class(QStringLiteral("TPolyLineElement"), {{QStringLiteral("Props"), tkClass}});
    const int props = f.Class(propsClass,
        {{QStringLiteral("Druh"), tkInteger}, {QStringLiteral("Barva"), tkInteger},
            {QStringLiteral("Znacka"), tkInteger}, {QStringLiteral("Presnost"), tkInteger}});
    const int p
        = f.Element(props, {TOldModelFile::Int(0, 210), TOldModelFile::Int(1, 3), TOldModelFile::Int(3, 2)});
    const int l = f.Element(line, {TOldModelFile::Ref(0, p)});
    f.Element(layer, {TOldModelFile::Text(0, QStringLiteral("LIN"))}, {p, l});
    return f.Bytes();
}

}  // namespace dx::orvik_test
