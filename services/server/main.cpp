// LumavexServer: the process in which editable movies live. The library starts it, and it ends with its client.

#include <services/server/Bindings.h>

int main()
{
    lumavex::Server server;
    lumavex::bindMovies(server);
    return server.run();
}
