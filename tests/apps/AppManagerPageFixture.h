#pragma once

// The App Manager page over a real service on a throw-away root and home, with the file viewer faked. The
// names live in a namespace of their own: a test file takes the ones it uses with using-declarations, so the
// unity build keeps it apart from files that have helpers of the same name.

#include "FakeFileViewer.h"
#include "RemovalFixture.h"

#include "apps/AppManagerController.h"
#include "apps/AppManagerView.h"
#include "platform/FileViewer.h"

#include <QString>
#include <QTest>

#include <memory>

namespace AppManagerPageFixture {

struct Page {
    RemovalFixture fixture;
    FakeFileViewer viewer;
    std::unique_ptr<AppManagerView> view;

    Page() { FileViewer::setInstance(&viewer); }
    ~Page()
    {
        view.reset();
        FileViewer::setInstance(nullptr);
    }
    bool open()
    {
        view = std::make_unique<AppManagerView>(nullptr, fixture.service);
        view->resize(1100, 700);
        view->show();
        return QTest::qWaitFor([this] { return !fixture.service.isLoading(); }, 10000);
    }
    AppManagerController &controller() { return view->controller(); }
    template<typename T>
    T *find(const QString &name) const
    {
        return view->findChild<T *>(name);
    }
};

} // namespace AppManagerPageFixture
