#include "serial_terminals.h"

namespace bench {

const std::vector<SerialTerminal>& SerialTerminals()
{
    // GtkTerm comes first: the first GTK program on a fresh X server probes
    // OpenGL and leaves the answer on the root window for those after it.
    // CuteCom keeps its port in a session and opens it when Open is pressed.
    // GtkTerm opens the port of its command line at start-up; its file only
    // needs to exist, or it greets a first start with a box.
    static const std::vector<SerialTerminal> terminals{
        {"GtkTerm",
         {"gtkterm", "-p", "{port}", "-s", "9600"},
         ".config/.gtktermrc",
         "[default]\nport\t= {port}\nspeed\t= 9600\nbits\t= 8\nstopbits\t= 1\nparity\t= none\nflow\t= none\n",
         {{358, 12, "View"}, {405, 62, "Hexadecimal"}}},
        {"CuteCom",
         {"cutecom"},
         ".config/CuteCom/CuteCom5.conf",
         "[sessions]\n1\\BaudRate=9600\n1\\DataBits=8\n1\\Device={port}\n1\\FlowControl=0\n1\\OpenMode=3\n"
         "1\\Parity=0\n1\\StopBits=1\n1\\autoReconnect=false\n1\\name=Default\n1\\showCtrlCharacters=false\n"
         "1\\showTimestamp=false\nsize=1\n",
         {{50, 43, "Open"}, {101, 640, "Hex output"}}},
    };
    return terminals;
}

std::string WithPort(std::string text, const std::string& port)
{
    const std::string placeholder = "{port}";
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
        text.replace(at, placeholder.size(), port);
    return text;
}

} // namespace bench
