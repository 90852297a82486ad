# A request whose method is outside the table gets the "method not found" error;
# a notification of such a method gets nothing.
--> {"jsonrpc":"2.0","id":1,"method":"textDocument/signatureHelp","params":{"textDocument":{"uri":"file:///a.kest"},"position":{"line":0,"character":0}}}
<-- {"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"method not found: textDocument/signatureHelp"}}
--> {"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":1}}
--> {"jsonrpc":"2.0","id":2,"method":"Shutdown"}
<-- {"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"method not found: Shutdown"}}
# A message with an id and no method is no request, and a body that is not JSON gets
# the parse error, whose id is null.
--> {"jsonrpc":"2.0","id":3}
<-- {"jsonrpc":"2.0","id":3,"error":{"code":-32600,"message":"invalid request: the message has no method"}}
--> not json at all
<-- {"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"parse error: the message is not JSON"}}
# A body cut short after its id still tells the client which request failed; an id
# that is itself no JSON does not.
--> {"jsonrpc":"2.0","id":8,"method":"shutdown"
<-- {"jsonrpc":"2.0","id":8,"error":{"code":-32700,"message":"parse error: the message is not JSON"}}
--> {"jsonrpc":"2.0","id":12$3,"method":"shutdown"
<-- {"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"parse error: the message is not JSON"}}
# An answer of the client (a result or an error) is not answered.
--> {"jsonrpc":"2.0","id":9,"result":null}
# Neovim's order of keys and its escaped slashes; an "id" inside the params alone does not make a request.
--> {"id":5,"params":{"textDocument":{"uri":"file:\/\/\/a.kest"},"position":{"line":0,"character":0}},"method":"textDocument\/prepareRename","jsonrpc":"2.0"}
<-- {"jsonrpc":"2.0","id":5,"error":{"code":-32601,"message":"method not found: textDocument/prepareRename"}}
--> {"jsonrpc":"2.0","method":"window/progress","params":{"id":6}}
--> {"jsonrpc":"2.0","id":4,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 4, "result": null}
