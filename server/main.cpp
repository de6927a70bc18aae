/*
 * Starts the service process, or runs the init command in its place. Arguments are tried as an
 * init command first, then parsed as service options, and the event loop runs only once the
 * service has started. The exit code is 0 after help, 2 for unusable options and 1 when starting
 * fails.
 */
#include "server/auth/initcommand.h"
#include "server/http/schoolservice.h"
#include "server/http/serviceoptions.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    // Created first, since arguments() and the service's event handling depend on it; declared
    // before the service, it also outlives it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Kitabora"_s);
    QCoreApplication::setApplicationName(u"kitabora-service"_s);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (kitabora::isInitCommand(QCoreApplication::arguments()))
        return kitabora::runInitCommand(QCoreApplication::arguments(), out, err);
    const kitabora::ParsedOptions parsed = kitabora::parseServiceOptions(
        QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment());
    // Tested before the options, so a request for help is answered even when no usable options
    // were parsed.
    if (parsed.helpRequested) {
        out << parsed.helpText;
        return 0;
    }
    if (!parsed.options) {
        err << parsed.error << u'\n';
        return 2;
    }

    kitabora::SchoolService service(*parsed.options);
    if (!service.start()) {
        err << u"kitabora-service: "_s << service.errorString() << u'\n';
        return 1;
    }
    out << u"kitabora-service listening on "_s << service.baseUrl().toString() << u" ("_s
        << service.database()->location().describe() << u")\n"_s;
    out << u"SMS: "_s << parsed.options->sms.describe() << u'\n';
    out << u"M-Pesa: "_s << parsed.options->mpesa.describe() << u'\n';
    // The stream is buffered and exec() does not return while the service runs, so without this
    // the lines above could stay unseen.
    out.flush();
    return app.exec();
}
