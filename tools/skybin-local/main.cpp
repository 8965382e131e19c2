// skybin-local: a local stand-in of the Skybin hosting service.
#include "Certificate.h"
#include "HttpFront.h"
#include "Options.h"
#include "Service.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

using namespace skybin_local;

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::cerr << "skybin-local: " << error << "\n\n" << HelpText();
        return 2;
    }
    if (options.help) {
        std::cout << HelpText();
        return 0;
    }
    if (!options.makeCertDir.empty()) {
        if (!MakeSelfSignedCertificate(options.makeCertDir, error)) {
            std::cerr << "skybin-local: " << error << std::endl;
            return 1;
        }
        std::cout << "wrote " << (options.makeCertDir / "skybin-local.crt").string() << " and "
                  << (options.makeCertDir / "skybin-local.key").string() << std::endl;
        return 0;
    }

    // Signals are taken by one thread, so the server stops cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Service service(options);
    if (!service.Start(error)) {
        std::cerr << "skybin-local: " << error << std::endl;
        return 1;
    }
    HttpFront front(service, options);
    std::thread signalWaiter([&front, signals] {
        int number = 0;
        sigwait(&signals, &number);
        front.Stop();
    });
    const int code = front.Run();
    // The waiter uses the front: it ends before the front does. A server
    // that ended by itself wakes it with the signal it waits for.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    return code;
}
