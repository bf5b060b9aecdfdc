#include "ui/platform/keychain_secure_storage.h"

#include <QCoreApplication>
#include <QThread>
#include <future>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kServiceName = u"Orvel"_s;

struct JobAnswer {
    QKeychain::Error error = QKeychain::NoError;
    QString value;
};

// QtKeychain's Linux back ends bind themselves to the first thread that starts a job: jobs
// started from any later thread never finish. Every store therefore starts its jobs from one
// keyring thread that lives as long as the application.
QObject *keyringWorker()
{
    static QObject *const worker = [] {
        auto *thread = new QThread;
        thread->setObjectName(u"orvel-keychain"_s);
        auto *object = new QObject;
        object->moveToThread(thread);
        thread->start();
        qAddPostRoutine([] {
            QThread *const running = keyringWorker()->thread();
            QMetaObject::invokeMethod(keyringWorker(), [] { delete keyringWorker(); }, Qt::BlockingQueuedConnection);
            running->quit();
            running->wait();
            delete running;
        });
        return object;
    }();
    return worker;
}

} // namespace

std::optional<QString> KeychainSecureStorage::read(const QString &key) { return _ask(Operation::read, key); }

void KeychainSecureStorage::write(const QString &key, const QString &value) { _ask(Operation::write, key, value); }

void KeychainSecureStorage::remove(const QString &key) { _ask(Operation::remove, key); }

std::optional<QString> KeychainSecureStorage::_ask(Operation operation, const QString &key, const QString &value)
{
    // Shared with the job: an answer that comes after the caller gave up goes nowhere.
    const auto answer = std::make_shared<std::promise<JobAnswer>>();
    std::future<JobAnswer> answered = answer->get_future();
    QMetaObject::invokeMethod(
        keyringWorker(),
        [operation, key, value, answer] {
            QKeychain::Job *job = nullptr;
            if (operation == Operation::read) {
                job = new QKeychain::ReadPasswordJob(kServiceName);
            } else if (operation == Operation::write) {
                auto *writeJob = new QKeychain::WritePasswordJob(kServiceName);
                writeJob->setTextData(value);
                job = writeJob;
            } else {
                job = new QKeychain::DeletePasswordJob(kServiceName);
            }
            job->setAutoDelete(true);
            job->setInsecureFallback(false); // a secret never lands in a plain file
            job->setKey(key);
            QObject::connect(job, &QKeychain::Job::finished, [operation, answer](QKeychain::Job *finished) {
                JobAnswer result;
                result.error = finished->error();
                if (operation == Operation::read && result.error == QKeychain::NoError)
                    result.value = static_cast<QKeychain::ReadPasswordJob *>(finished)->textData();
                answer->set_value(result);
            });
            job->start();
        },
        Qt::QueuedConnection);

    if (answered.wait_for(_answerBound) != std::future_status::ready)
        throw SecureStorageUnavailable();
    const JobAnswer result = answered.get();
    if (result.error == QKeychain::EntryNotFound && operation != Operation::write)
        return std::nullopt;
    if (result.error != QKeychain::NoError)
        throw SecureStorageUnavailable();
    if (operation == Operation::read)
        return result.value;
    return std::nullopt;
}

} // namespace orvel
