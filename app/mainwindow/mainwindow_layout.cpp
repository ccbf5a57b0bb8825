#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/pagecontrol.h"

TFVyrWie::TFVyrWie(QWidget* parent) : QMainWindow(parent)
{
    PageControl1 = new TPageControl(this);
    setCentralWidget(PageControl1);
    FormCreate();
}

TFVyrWie::~TFVyrWie() = default;

TStringGridMujJednoPole* TFVyrWie::FieldGrid(const QString&) const { return nullptr; }
