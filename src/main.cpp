/*
 * Builds the Qt application object and returns 0 without entering the event loop.
 */
#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    return 0;
}
