// LumavexServer: the process in which editable movies live. The library starts it, and it ends with its client.

#include <services/server/Server.h>

int main()
{
    lumavex::Server server;
    return server.run();
}
