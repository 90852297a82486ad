-- Drives kest-lsp with Neovim's own LSP client: open a file, wait for its
-- diagnostics, edit it, send a request, shut the server down. Every wait is
-- bounded; any failure quits Neovim with a non-zero status.
local server = os.getenv('KEST_LSP_BIN')
local file = os.getenv('KEST_TEST_FILE')
vim.lsp.set_log_level(os.getenv('KEST_NVIM_LOG') or 'warn')
local WAIT_MS = 20000

local function fail(message)
  io.stderr:write('FAIL: ' .. message .. '\n')
  vim.cmd('cquit 1')
end

local function wait_for(what, condition)
  if not vim.wait(WAIT_MS, condition, 10) then
    error('timed out waiting for ' .. what)
  end
end

local function main()
  local published = {}
  local exit_code = nil
  local client_id = vim.lsp.start_client({
    name = 'kest-lsp',
    cmd = { server },
    root_dir = vim.fn.fnamemodify(file, ':h'),
    flags = { debounce_text_changes = 0 },
    handlers = {
      ['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
        table.insert(published, result)
        -- Neovim's own handler puts them into the editor's diagnostics.
        vim.lsp.handlers['textDocument/publishDiagnostics'](err, result, ctx, config)
      end,
    },
    on_exit = function(code, signal)
      exit_code = signal == 0 and code or -signal
    end,
  })
  if not client_id then error('start_client failed') end

  vim.cmd('edit ' .. vim.fn.fnameescape(file))
  local buf = vim.api.nvim_get_current_buf()
  vim.lsp.buf_attach_client(buf, client_id)
  local client = vim.lsp.get_client_by_id(client_id)
  wait_for('initialize', function() return client.initialized end)
  if client.server_capabilities.semanticTokensProvider == nil then
    error('no semanticTokensProvider in the capabilities')
  end

  -- didOpen: one notification for the file, with the URI Neovim sent.
  wait_for('diagnostics after didOpen', function() return #published >= 1 end)
  local uri = vim.uri_from_bufnr(buf)
  if published[1].uri ~= uri then error('diagnostics for ' .. tostring(published[1].uri) .. ', not ' .. uri) end
  if #published[1].diagnostics ~= 0 then error('expected no diagnostics') end

  -- didChange: another notification.
  vim.api.nvim_buf_set_lines(buf, 0, 0, false, { '// an edited line' })
  wait_for('diagnostics after didChange', function() return #published >= 2 end)

  local hover = client.request_sync('textDocument/hover', {
    textDocument = { uri = uri }, position = { line = 2, character = 4 },
  }, WAIT_MS, buf)
  if not hover or hover.err then error('hover failed: ' .. vim.inspect(hover)) end

  -- Neovim escapes each "/" of the text as "\/": the server must still see
  -- the two comment lines at the top as comments.
  local tokens = client.request_sync('textDocument/semanticTokens/full', {
    textDocument = { uri = uri },
  }, WAIT_MS, buf)
  if not tokens or tokens.err or not tokens.result then error('semantic tokens failed: ' .. vim.inspect(tokens)) end
  local data = tokens.result.data
  if #data % 5 ~= 0 or #data < 10 or data[4] ~= 8 or data[9] ~= 8 then
    error('unexpected semantic tokens: ' .. vim.inspect(data))
  end

  local folds = client.request_sync('textDocument/foldingRange', {
    textDocument = { uri = uri },
  }, WAIT_MS, buf)
  if not folds or folds.err then error('folding ranges failed: ' .. vim.inspect(folds)) end
  local want = { { startLine = 0, endLine = 1, kind = 'comment' }, { startLine = 2, endLine = 4 } }
  if not vim.deep_equal(folds.result, want) then error('unexpected folding ranges: ' .. vim.inspect(folds.result)) end

  -- A type error, then an ownership error: each is published alone, at its
  -- place, and reaches the editor's list of diagnostics for the buffer.
  local function expect_one_error(what, lines, message, line, character)
    local before = #published
    vim.api.nvim_buf_set_lines(buf, 0, -1, false, lines)
    wait_for('diagnostics of the ' .. what, function() return #published > before end)
    local got = published[#published].diagnostics
    if #got ~= 1 or got[1].message ~= message or got[1].severity ~= 1 or got[1].range.start.line ~= line
        or got[1].range.start.character ~= character then
      error('unexpected diagnostics for the ' .. what .. ': ' .. vim.inspect(got))
    end
    local shown = vim.diagnostic.get(buf)
    if #shown ~= 1 or shown[1].message ~= message or shown[1].lnum ~= line or shown[1].col ~= character then
      error('the ' .. what .. ' is not shown in the editor: ' .. vim.inspect(shown))
    end
  end
  expect_one_error('type error', {
    'fn main() {',
    '    let x: i32 = "five"',
    '    println("{x}")',
    '}',
  }, 'type mismatch in variable initialization: expected i32, got string', 1, 8)
  expect_one_error('ownership error', {
    'fn take(s: string) { }',
    'fn main() {',
    '    let s = "a"',
    '    take(s)',
    '    println(s)',
    '}',
  }, "use of moved value: 's'", 4, 12)

  client.stop()
  wait_for('the server to exit', function() return exit_code ~= nil end)
  if exit_code ~= 0 then error('server exited with ' .. tostring(exit_code)) end
end

local ok, err = pcall(main)
if not ok then fail(tostring(err)) end
vim.cmd('qall!')
