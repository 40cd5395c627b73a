#pragma once

// A host as the demo program is one: a window, a container on it, the
// control created by its ProgID from the built component library (registered
// into a private registry by the library's own entry point), and a sink
// that records every event.
#include "platform/automation/ComponentHost.h"
#include "platform/automation/ControlContainer.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/EventSink.h"
#include "platform/core/ErrorInfo.h"
#include "platform/datalink/DataLink.h"

#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

struct RecordedEvent {
    automation::DispId id;
    QString name;
    QVariantList args;
};

class RecordingSink : public automation::EventSink {
public:
    void invoke(automation::DispId id, const QString& name, QVariantList& args) override
    {
        if (onEvent)
            onEvent(name, args);
        events.append({id, name, args});
    }
    QList<RecordedEvent> events;
    std::function<void(const QString&, QVariantList&)> onEvent;
};

class TestHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The connection dialog answers as a test tells it (cancelled unless
        // told otherwise), so no test waits for a person.
        previousPrompt = datalink::setPromptHandler([this](QWidget*) -> std::optional<QString> {
            ++dataLinkPrompts;
            return dataLinkAnswer;
        });
        qputenv("TESSERA_COMPONENT_REGISTRY", dir.filePath(QStringLiteral("components.ini")).toLocal8Bit());
        qputenv("TESSERA_SECRET_KEY_FILE", dir.filePath(QStringLiteral("key/secret.key")).toLocal8Bit());
        ASSERT_EQ(automation::ComponentHost::registerLibrary(QStringLiteral(TESSERA_COMPONENT_LIBRARY)),
                  automation::result::Ok);
        window = std::make_unique<QWidget>();
        QFont font(QStringLiteral("DejaVu Sans"), 10);
        window->setFont(font);
        container = std::make_unique<automation::ControlContainer>(window.get());
        ctl = container->create(QStringLiteral("Orv.Tessera"));
        container->advise(&sink);
    }

    void TearDown() override
    {
        container.reset();
        window.reset();
        datalink::setPromptHandler(std::move(previousPrompt));
    }

    // A second control on the same window, as a host with two of them.
    std::unique_ptr<automation::ControlContainer> another()
    {
        auto c = std::make_unique<automation::ControlContainer>(window.get());
        c->create(QStringLiteral("Orv.Tessera"));
        return c;
    }

    static qint64 errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const core::RuntimeError& e) {
            return e.number();
        }
        return 0;
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<automation::ControlContainer> container;
    automation::Dispatch ctl;
    RecordingSink sink;
    std::optional<QString> dataLinkAnswer;
    int dataLinkPrompts = 0;
    datalink::PromptHandler previousPrompt;
};
