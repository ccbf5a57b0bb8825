/*
 * Runs Python scripts in one long-lived interpreter process and talks to it over its pipes, one
 * line of JSON each way. RunPython starts the process if none is running, writes a request, then
 * blocks until a whole answer line is back and unpacks it. The process sits in one static TServer,
 * which RunPython and StopPython both reach through Server(). Requests and answers carry no number
 * to match them by, so calls must come one at a time, each reading its answer before the next
 * request is written.
 */
#include "platform/testmain/python.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <memory>

namespace dx::testing {
namespace {

// The server: one request a line (JSON: script, args, input in base64), one
// answer a line (JSON: code, out and err in base64). The requests are read
// from the real standard input, which each script sees replaced by its own.
const char* const kServer = R"(
import base64, io, json, sys, traceback
requests, answers = sys.stdin, sys.stdout
for line in requests:
    req = json.loads(line)
    out = io.TextIOWrapper(io.BytesIO(), encoding='utf-8', write_through=True)
    err = io.TextIOWrapper(io.BytesIO(), encoding='utf-8', write_through=True)
    sys.argv = ['-c'] + req['args']
    sys.stdin = io.TextIOWrapper(io.BytesIO(base64.b64decode(req['input'])), encoding='utf-8')
    sys.stdout, sys.stderr = out, err
    code = 0
    try:
        exec(compile(req['script'], '<string>', 'exec'), {'__name__': '__main__'})
    except SystemExit as e:
        if e.code is None:
            code = 0
        elif isinstance(e.code, int):
            code = e.code
        else:
            print(e.code, file=err)
            code = 1
    except BaseException:
        traceback.print_exc(file=err)
        code = 1
    finally:
        sys.stdout, sys.stderr, sys.stdin = answers, sys.__stderr__, requests
    out.flush()
    err.flush()
    answers.write(json.dumps({'code': code,
        'out': base64.b64encode(out.buffer.getvalue()).decode(),
        'err': base64.b64encode(err.buffer.getvalue()).decode()}) + '\n')
    answers.flush()
)";

struct TServer {
    std::unique_ptr<QProcess> process;

    bool Start()
    {
        if (process && process->state() == QProcess::Running) return true;
        process = std::make_unique<QProcess>();
        // Keeps what the interpreter itself writes to standard error out of the answer pipe, where
        // it would break the one-line framing.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        // Debian's python3: the one with the checkers' packages.
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
            ? QStringLiteral("/usr/bin/python3")
            : QStringLiteral("python3");
        process->start(python, {QStringLiteral("-u"), QStringLiteral("-c"), QString::fromUtf8(kServer)});
        if (!process->waitForStarted(30000)) {
            process.reset();
            return false;
        }
        return true;
    }

    void Stop()
    {
        if (!process) return;
        // End of input finishes the server's loop over its requests, so an idle interpreter leaves
        // by itself; the kill is for one still busy after ten seconds.
        process->closeWriteChannel();
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished();
        }
        process.reset();
    }
};

TServer& Server()
{
    static TServer server;
    return server;
}

}  // namespace

TPythonRun RunPython(const QString& script, const QStringList& args, const QByteArray& input, int timeoutMs)
{
    TPythonRun run;
    TServer& server = Server();
    // The untouched result has started false and exitCode -1, so ok() is false.
    if (!server.Start()) return run;
    QJsonObject request;
    request.insert(QStringLiteral("script"), script);
    request.insert(QStringLiteral("args"), QJsonArray::fromStringList(args));
    request.insert(QStringLiteral("input"), QString::fromLatin1(input.toBase64()));
    // Compact JSON escapes line breaks inside the script, so the newline added here is the only
    // one and ends the request.
    server.process->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    server.process->waitForBytesWritten(timeoutMs);
    QByteArray line;
    while (!line.endsWith('\n')) {
        // The buffer is checked first: with a whole line already there, waiting for more data
        // could only time out. The limit holds for each wait, not for the whole call.
        if (!server.process->canReadLine() && !server.process->waitForReadyRead(timeoutMs)) {
            // Dead or stuck: what it said on the way out, and a new one next time.
            run.err = server.process->readAllStandardError();
            server.process->kill();
            server.process->waitForFinished();
            server.process.reset();
            return run;
        }
        if (server.process->canReadLine()) line = server.process->readLine();
    }
    const QJsonObject answer = QJsonDocument::fromJson(line).object();
    run.started = true;
    // An answer without a code gives -1, so ok() is false although started is true.
    run.exitCode = answer.value(QStringLiteral("code")).toInt(-1);
    run.out = QByteArray::fromBase64(answer.value(QStringLiteral("out")).toString().toLatin1());
    run.err = QByteArray::fromBase64(answer.value(QStringLiteral("err")).toString().toLatin1());
    return run;
}

void StopPython() { Server().Stop(); }

}  // namespace dx::testing
