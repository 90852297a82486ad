# The drawing-call quick fix, outside and inside "every frame".
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:\/\/\/w\/drawing.kest","text":"{{file:drawing.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:\/\/\/w\/drawing.kest", "diagnostics": [{"range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 11}}, "severity": 2, "source": "kest", "message": "drawing call outside play frame lifecycle"}]}}
# Line 0 draws outside the loop; the URI comes back as the client wrote it.
--> {"jsonrpc":"2.0","id":1,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:\/\/\/w\/drawing.kest"},"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"context":{"diagnostics":[]}}}
<-- {"jsonrpc":"2.0","id":1,"result":[{"title":"Wrap drawing in every frame","kind":"quickfix","edit":{"changes":{"file:\/\/\/w\/drawing.kest":[{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":13}},"newText":"every frame {\n    background(0)\n}"}]}}}]}
# Neovim's order: the context's diagnostic (on line 4) comes before the range
# (line 2, inside the loop, which is offered the fix again).
--> {"id":2,"params":{"textDocument":{"uri":"file:\/\/\/w\/drawing.kest"},"context":{"diagnostics":[{"range":{"start":{"line":4,"character":0},"end":{"line":4,"character":3}},"message":"x"}]},"range":{"start":{"line":2,"character":4},"end":{"line":2,"character":4}}},"method":"textDocument\/codeAction","jsonrpc":"2.0"}
<-- {"jsonrpc":"2.0","id":2,"result":[{"title":"Wrap drawing in every frame","kind":"quickfix","edit":{"changes":{"file:\/\/\/w\/drawing.kest":[{"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":21}},"newText":"    every frame {\n        circle(10, 20, 5)\n    }"}]}}}]}
# No drawing call on line 4, a line past the end, no range at all, a document that is not open.
--> {"jsonrpc":"2.0","id":3,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:\/\/\/w\/drawing.kest"},"range":{"start":{"line":4,"character":0},"end":{"line":4,"character":0}}}}
<-- {"jsonrpc":"2.0","id":3,"result":[]}
--> {"jsonrpc":"2.0","id":4,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:\/\/\/w\/drawing.kest"},"range":{"start":{"line":5,"character":0},"end":{"line":5,"character":0}}}}
<-- {"jsonrpc":"2.0","id":4,"result":[]}
--> {"jsonrpc":"2.0","id":5,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:\/\/\/w\/drawing.kest"}}}
<-- {"jsonrpc":"2.0","id":5,"result":[]}
--> {"jsonrpc":"2.0","id":6,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:///w/closed.kest"},"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}}}}
<-- {"jsonrpc":"2.0","id":6,"result":[]}
# A beginner script with carriage-return line ends: a call over two lines is one
# statement, asked on its second line; the edit keeps the document's line ends.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/drawing_crlf.kest","text":"{{file:drawing_crlf.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/drawing_crlf.kest", "diagnostics": [{"range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 11}}, "severity": 2, "source": "kest", "message": "drawing call outside play frame lifecycle"},{"range": {"start": {"line": 5, "character": 0}, "end": {"line": 5, "character": 11}}, "severity": 2, "source": "kest", "message": "drawing call outside play frame lifecycle"}]}}
--> {"jsonrpc":"2.0","id":7,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:///w/drawing_crlf.kest"},"range":{"start":{"line":6,"character":2},"end":{"line":6,"character":2}},"context":{"diagnostics":[]}}}
<-- {"jsonrpc":"2.0","id":7,"result":[{"title":"Wrap drawing in every frame","kind":"quickfix","edit":{"changes":{"file:///w/drawing_crlf.kest":[{"range":{"start":{"line":5,"character":0},"end":{"line":6,"character":12}},"newText":"every frame {\r\n    rect(10, 10,\r\n         30, 40)\r\n}"}]}}}]}
--> {"jsonrpc":"2.0","id":8,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:///w/drawing_crlf.kest"},"range":{"start":{"line":3,"character":0},"end":{"line":3,"character":0}},"context":{"diagnostics":[]}}}
<-- {"jsonrpc":"2.0","id":8,"result":[{"title":"Wrap drawing in every frame","kind":"quickfix","edit":{"changes":{"file:///w/drawing_crlf.kest":[{"range":{"start":{"line":2,"character":0},"end":{"line":3,"character":14}},"newText":"    every frame {\r\n        circle(100, 100,\r\n               20)\r\n    }"}]}}}]}
