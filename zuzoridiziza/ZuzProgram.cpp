#include "zuzoridiziza/ZuzProgram.h"

#include "Common/KvProgramStart.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoLogin.h"
#include "framework/core/Application.h"
#include "framework/db/access/AccessConverter.h"
#include "zuzoridiziza/MetaDataTree.h"

TKvLoginStep& KvZuzLogin()
{
    static TKvLoginStep step = [](TKvUlvoApplication* AApp) { return KvLoginApp(*AApp, false); };
    return step;
}

TfrmMetaDataTree* KvStartZuzoridiziza()
{
    // The documentation program leaves the configuration as it is: MS Access stores are read
    // from converted copies in the temporary folder.
    TAccessConverter::SetOpenMode(TAccessConverter::omPrivateCopy);
    KvSetProgramIcon(QStringLiteral("documentation"));
    if (!KvPrepareApplication(QString::fromUtf8(KvZuzProgramName), KvZuzLogin()))
        return nullptr;
    Application()->SetTitle(QStringLiteral("Документация по системе"));
    auto* form = new TfrmMetaDataTree();
    form->showMaximized();
    return form;
}

int KvZuzoridizizaMain(int argc, char** argv)
{
    TKvProgramBlock block;
    block.LibraryFolder = true;
    block.Start = [] { return KvStartZuzoridiziza(); };
    return KvRunProgram(argc, argv, block);
}
