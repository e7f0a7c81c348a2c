#include "SerialExecutor.h"

#include <QFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

namespace halvorn {

namespace {

class ThreadExecutor final : public SerialExecutor {
public:
    ThreadExecutor() { pool_.setMaxThreadCount(1); }
    ~ThreadExecutor() override { pool_.waitForDone(); }

    void submit(std::function<void()> work, QObject* context, std::function<void()> done) override {
        QtConcurrent::run(&pool_, std::move(work)).then(context, std::move(done));
    }

private:
    QThreadPool pool_;
};

}  // namespace

std::unique_ptr<SerialExecutor> SerialExecutor::makeThreadExecutor() { return std::make_unique<ThreadExecutor>(); }

}  // namespace halvorn
