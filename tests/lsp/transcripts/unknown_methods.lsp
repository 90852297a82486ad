# A request whose method is outside the table gets the "method not found" error;
# a notification of such a method, and a message without a method, get nothing.
--> {"jsonrpc":"2.0","id":1,"method":"textDocument/signatureHelp","params":{"textDocument":{"uri":"file:///a.kest"},"position":{"line":0,"character":0}}}
<-- {"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"method not found: textDocument/signatureHelp"}}
--> {"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":1}}
--> {"jsonrpc":"2.0","id":2,"method":"Shutdown"}
<-- {"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"method not found: Shutdown"}}
--> {"jsonrpc":"2.0","id":3}
--> not json at all
# Neovim's order of keys and its escaped slashes; an "id" inside the params alone does not make a request.
--> {"id":5,"params":{"textDocument":{"uri":"file:\/\/\/a.kest"},"position":{"line":0,"character":0}},"method":"textDocument\/prepareRename","jsonrpc":"2.0"}
<-- {"jsonrpc":"2.0","id":5,"error":{"code":-32601,"message":"method not found: textDocument/prepareRename"}}
--> {"jsonrpc":"2.0","method":"window/progress","params":{"id":6}}
--> {"jsonrpc":"2.0","id":4,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 4, "result": null}
