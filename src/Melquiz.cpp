/*
 * Creates the application object before the form, then runs its loop.
 */
#include "MelquizU1.h"
#include "vcl/Application.h"

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    application.CreateForm<TMelquizF1>();
    return application.Run();
}
