/*
 * Opens a 2048 x 768 GL window and runs the mixer in it.
 */
#include "testApp.h"

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 2048, 768, OF_WINDOW);
    ofSetWindowTitle("Lunarde 2");
    ofRunApp(new testApp());
    return 0;
}
