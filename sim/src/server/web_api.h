// The controls of corvale-sim --web (web_server.h lists them): each parses its JSON body, checks
// that the page drives the board, and hands the board thread a job.
#pragma once

namespace httplib {
class Server;
}

namespace corvale::sim::server {

class BoardRunner;
class Broadcast;

void add_api_routes(httplib::Server &http, BoardRunner &runner, Broadcast &broadcast);

}  // namespace corvale::sim::server
