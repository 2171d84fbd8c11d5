// ombrix-mcp as the official MCP client SDK sees it: initialise, list the
// tools and call every one of them against the test host. Every reply goes
// through the SDK's own schemas, so a shape the SDK rejects fails here; the
// frames the host received show what reached the host.
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, it } from 'node:test';

import { AjvJsonSchemaValidator } from '@modelcontextprotocol/sdk/validation/ajv';

import {
  attributesReadResult,
  detailsReadResult,
  hostScript,
  invocationResult,
  modificationResult,
  pngBase64,
  refreshResult,
  searchResult,
  selectorListResult,
  targetIdentifier,
  targets,
  treeAfter,
  treeBefore,
} from './support/hostFixtures.mjs';
import { OmbrixSession, requestOptions } from './support/OmbrixSession.mjs';

const catalogOrder = [
  'ping_host',
  'list_targets',
  'get_hierarchy',
  'find_views',
  'read_attributes',
  'read_view_details',
  'take_screenshot',
  'list_class_methods',
  'refresh_hierarchy',
  'capture_snapshot',
  'list_snapshots',
  'drop_snapshot',
  'diff_snapshots',
  'invoke_method',
  'modify_attribute',
];

const requestIdentifierPattern = /^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$/;

describe('ombrix-mcp tools through the MCP client SDK', () => {
  let session;
  let listedTools;
  // Each listed tool's input schema, compiled by the SDK's own validator.
  const argumentValidators = new Map();

  before(async () => {
    session = await OmbrixSession.start(hostScript);
  });
  after(async () => {
    await session?.close();
  });
  afterEach(() => {
    assert.deepEqual(session.transportErrors, [], 'the SDK reported no rejected message');
  });

  /// Calls a tool with arguments that its listed input schema accepts.
  /// Besides the SDK's result it gives `received(count)`, the frames the host
  /// received for the call once `count` have come, and `askedNothing()`.
  async function call(name, args) {
    const validate = argumentValidators.get(name);
    assert.ok(validate, `${name} is listed`);
    const verdict = validate(args);
    assert.ok(verdict.valid, `the arguments of ${name} fit its input schema: ${verdict.errorMessage}`);
    const start = session.host.frames.length;
    const result = await session.client.callTool({ name, arguments: args }, undefined, requestOptions);
    return {
      result,
      received: (count) => session.host.framesAfter(start, count),
      askedNothing: () => assert.equal(session.host.frames.length, start, `${name} does not ask the host`),
    };
  }

  function assertRequest(frame, method, params) {
    assert.equal(frame.kind, 'request');
    assert.match(frame.id, requestIdentifierPattern);
    assert.equal(frame.method, method);
    if (params === undefined) assert.ok(!('params' in frame), `${method} carries no params`);
    else assert.deepEqual(frame.params, params);
  }

  /// The JSON value of a successful record or list result; a record comes as
  /// structured content too, a list does not.
  function valueOf(result) {
    assert.equal(result.isError, false, JSON.stringify(result.content));
    assert.equal(result.content.length, 1);
    assert.equal(result.content[0].type, 'text');
    const value = JSON.parse(result.content[0].text);
    if (Array.isArray(value)) assert.equal(result.structuredContent, undefined);
    else assert.deepEqual(result.structuredContent, value);
    return value;
  }

  it('initialises: identity, capabilities and the newest protocol version', () => {
    assert.equal(session.protocolVersion, '2025-11-25');
    const identity = session.client.getServerVersion();
    assert.equal(identity.name, 'ombrix');
    assert.equal(identity.version, '0.1.0');
    const capabilities = session.client.getServerCapabilities();
    assert.equal(capabilities.tools?.listChanged, true);
    assert.equal(capabilities.resources?.subscribe, true);
    assert.equal(capabilities.resources?.listChanged, true);
    assert.ok(capabilities.completions, 'completions are advertised');
  });

  it('lists the fifteen tools with schemas the SDK accepts', async () => {
    ({ tools: listedTools } = await session.client.listTools(undefined, requestOptions));
    assert.deepEqual(listedTools.map((tool) => tool.name), catalogOrder);

    const validator = new AjvJsonSchemaValidator();
    for (const tool of listedTools) {
      assert.equal(typeof tool.description, 'string');
      assert.equal(tool.outputSchema, undefined, `${tool.name} has no output schema`);
      argumentValidators.set(tool.name, validator.getValidator(tool.inputSchema));
    }
    const byName = new Map(listedTools.map((tool) => [tool.name, tool]));
    assert.deepEqual(byName.get('ping_host').inputSchema, { type: 'object', additionalProperties: false });
    assert.deepEqual(byName.get('ping_host').annotations, { readOnlyHint: true, idempotentHint: true });
    assert.deepEqual(byName.get('invoke_method').annotations, { destructiveHint: true });
    assert.equal(byName.get('capture_snapshot').annotations, undefined);
    assert.deepEqual(byName.get('modify_attribute').inputSchema.required, [
      'targetIdentifier',
      'objectIdentifier',
      'attributeIdentifier',
      'value',
    ]);

    // The compiled schemas mean what the catalog says.
    const findViews = argumentValidators.get('find_views');
    assert.equal(findViews({ targetIdentifier, query: 'x', matchFields: ['title'] }).valid, true);
    assert.equal(findViews({ targetIdentifier, query: 'x', matchFields: [3] }).valid, false);
    assert.equal(findViews({ targetIdentifier }).valid, false, 'query is required');
    assert.equal(argumentValidators.get('ping_host')({ extra: 1 }).valid, false);
  });

  it('ping_host answers a line of text', async () => {
    const { result, received } = await call('ping_host', {});
    assert.deepEqual(result.content, [{ type: 'text', text: 'Host MCPBridge alive (Ombrix 2.4 (build 7/1)).' }]);
    assert.equal(result.isError, false);
    assert.equal(result.structuredContent, undefined);
    assertRequest((await received(1))[0], 'ping', undefined);
  });

  it('list_targets answers the list, slashes escaped in the text', async () => {
    const { result, received } = await call('list_targets', {});
    assert.deepEqual(valueOf(result), targets);
    assert.ok(result.content[0].text.includes('iPhone 15 \\/ simulator'), result.content[0].text);
    assertRequest((await received(1))[0], 'targets.list', undefined);
  });

  it('get_hierarchy answers the roots', async () => {
    const args = { targetIdentifier, depth: 3, includeLayoutGuides: true };
    const { result, received } = await call('get_hierarchy', args);
    assert.deepEqual(valueOf(result), treeBefore);
    assertRequest((await received(1))[0], 'hierarchy.read', args);
  });

  it('find_views answers the search result', async () => {
    const args = { targetIdentifier, query: 'label', matchFields: ['className', 'title'], limit: 5 };
    const { result, received } = await call('find_views', args);
    assert.deepEqual(valueOf(result), searchResult);
    assertRequest((await received(1))[0], 'hierarchy.find', { ...args, includeHidden: true });
  });

  it('read_attributes answers the attribute groups', async () => {
    const args = { targetIdentifier, objectIdentifier: '0xC1' };
    const { result, received } = await call('read_attributes', args);
    assert.deepEqual(valueOf(result), attributesReadResult);
    assertRequest((await received(1))[0], 'attributes.read', { ...args, includeUserCustom: true });
  });

  it('read_view_details answers the details', async () => {
    const args = { targetIdentifier, objectIdentifiers: ['0xC1', '0xDEAD'], includeUserCustom: false };
    const { result, received } = await call('read_view_details', args);
    assert.deepEqual(valueOf(result), detailsReadResult);
    assertRequest((await received(1))[0], 'details.read', args);
  });

  it('take_screenshot answers an image', async () => {
    const args = { targetIdentifier, objectIdentifier: '0xC1', maximumPixelDimension: 256 };
    const { result, received } = await call('take_screenshot', args);
    assert.equal(result.isError, false);
    assert.deepEqual(result.content, [{ type: 'image', data: pngBase64, mimeType: 'image/png' }]);
    assert.equal(result.structuredContent, undefined);
    assertRequest((await received(1))[0], 'screenshot.read', { ...args, mode: 'group' });
  });

  it('list_class_methods answers the selectors', async () => {
    const args = { targetIdentifier, className: 'UILabel', includeArguments: true, nameFilter: 'text' };
    const { result, received } = await call('list_class_methods', args);
    assert.deepEqual(valueOf(result), selectorListResult);
    assertRequest((await received(1))[0], 'selectors.list', args);
  });

  it('refresh_hierarchy answers the refresh result', async () => {
    const { result, received } = await call('refresh_hierarchy', { targetIdentifier });
    assert.deepEqual(valueOf(result), refreshResult);
    assertRequest((await received(1))[0], 'hierarchy.refresh', { targetIdentifier });
  });

  describe('snapshots of a tree before and after a change', () => {
    const capturedAtPattern = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/;
    let baseDescriptor;
    let headDescriptor;

    it('capture_snapshot twice: refreshed first, then read only', async () => {
      await session.host.answer('hierarchy.read', [{ result: { roots: treeBefore } }, { result: { roots: treeAfter } }]);

      const first = await call('capture_snapshot', { targetIdentifier, label: 'before' });
      const firstValue = valueOf(first.result);
      assert.match(firstValue.snapshot.capturedAt, capturedAtPattern);
      baseDescriptor = firstValue.snapshot;
      assert.deepEqual(firstValue, {
        snapshot: {
          snapshotIdentifier: 'snapshot-1',
          targetIdentifier,
          label: 'before',
          capturedAt: baseDescriptor.capturedAt,
          nodeCount: 3,
          rootObjectIdentifiers: ['0xA1'],
        },
        refreshed: true,
        evictedSnapshotIdentifiers: [],
        unexpandedNodeCount: 0,
        duplicatedObjectIdentifiers: [],
      });
      const [refresh, read] = await first.received(2);
      assertRequest(refresh, 'hierarchy.refresh', { targetIdentifier });
      assertRequest(read, 'hierarchy.read', { targetIdentifier });

      const second = await call('capture_snapshot', { targetIdentifier, label: 'after', refreshFirst: false });
      const secondValue = valueOf(second.result);
      headDescriptor = secondValue.snapshot;
      assert.equal(headDescriptor.snapshotIdentifier, 'snapshot-2');
      assert.equal(headDescriptor.label, 'after');
      assert.equal(headDescriptor.nodeCount, 4);
      assert.equal(secondValue.refreshed, false);
      assertRequest((await second.received(1))[0], 'hierarchy.read', { targetIdentifier });
    });

    it('list_snapshots lists both, oldest first, without asking the host', async () => {
      const { result, askedNothing } = await call('list_snapshots', {});
      assert.deepEqual(valueOf(result), [baseDescriptor, headDescriptor]);
      askedNothing();
    });

    it('diff_snapshots reports the moved label and the new button', async () => {
      const args = { baseSnapshotIdentifier: 'snapshot-1', headSnapshotIdentifier: 'snapshot-2' };
      const { result, askedNothing } = await call('diff_snapshots', args);
      const diff = valueOf(result);
      assert.deepEqual(diff.comparedFields, ['structure', 'frames', 'visibility']);
      assert.deepEqual([diff.baseNodeCount, diff.headNodeCount, diff.survivingNodeCount], [3, 4, 3]);
      assert.deepEqual(diff.added.map((node) => [node.objectIdentifier, node.parentObjectIdentifier]), [['0xC2', '0xB1']]);
      assert.deepEqual(diff.removed, []);
      assert.deepEqual(diff.replaced, []);
      assert.deepEqual(diff.changed, [
        {
          objectIdentifier: '0xC1',
          className: 'UILabel',
          pathDescription: 'UIWindow > UIView > UILabel',
          changes: [{ field: 'frame', before: { x: 20, y: 100, width: 200, height: 24 }, after: { x: 40, y: 100, width: 200, height: 24 } }],
        },
      ]);
      assert.equal(diff.hasAnyChange, true);
      askedNothing();
    });

    it('drop_snapshot drops one and names the rest', async () => {
      const { result, askedNothing } = await call('drop_snapshot', { snapshotIdentifier: 'snapshot-1' });
      assert.deepEqual(valueOf(result), {
        droppedSnapshotIdentifiers: ['snapshot-1'],
        remainingSnapshotIdentifiers: ['snapshot-2'],
      });
      askedNothing();
    });
  });

  it('invoke_method answers the invocation result', async () => {
    const args = { targetIdentifier, objectIdentifier: '0xC1', selector: 'description' };
    const { result, received } = await call('invoke_method', args);
    assert.deepEqual(valueOf(result), invocationResult);
    assertRequest((await received(1))[0], 'invoke.method', args);
  });

  it('modify_attribute takes its value as the JSON text its schema asks for', async () => {
    const value = { kind: 'double', data: 0.5 };
    const args = { targetIdentifier, objectIdentifier: '0xC1', attributeIdentifier: 'BasicViewClass_Alpha' };
    const { result, received } = await call('modify_attribute', { ...args, value: JSON.stringify(value) });
    assert.deepEqual(valueOf(result), modificationResult);
    assertRequest((await received(1))[0], 'attribute.modify', { ...args, value });
  });

  it('a host refusal comes back as an error result', async () => {
    const refusal = { code: 'invoke.unsupportedSelector', message: 'setText: takes an argument.' };
    await session.host.answer('invoke.method', [{ error: refusal }, { result: invocationResult }]);
    const args = { targetIdentifier, objectIdentifier: '0xC1', selector: 'setText:' };
    const { result, received } = await call('invoke_method', args);
    assert.deepEqual(result.content, [{ type: 'text', text: 'invoke.unsupportedSelector: setText: takes an argument.' }]);
    assert.equal(result.isError, true);
    assert.equal(result.structuredContent, undefined);
    assertRequest((await received(1))[0], 'invoke.method', args);
  });

  it('after the host closed the connection, the next call connects again', async () => {
    // A call waiting for an answer ends with the connection, so the server has
    // seen the close before the next call.
    await session.host.answer('ping', [{ noAnswer: true }, hostScript.methods.ping]);
    const start = session.host.frames.length;
    const waiting = call('ping_host', {});
    await session.host.framesAfter(start, 1);
    await session.host.command({ command: 'close' });
    const closed = (await waiting).result;
    assert.equal(closed.isError, true);
    assert.deepEqual(closed.content, [{ type: 'text', text: 'Host MCPBridge closed the connection.' }]);

    const { result } = await call('ping_host', {});
    assert.equal(result.isError, false, JSON.stringify(result.content));
    assert.deepEqual(result.content, [{ type: 'text', text: 'Host MCPBridge alive (Ombrix 2.4 (build 7/1)).' }]);
  });

  it('an unknown tool comes back as an error result', async () => {
    const result = await session.client.callTool({ name: 'no_such_tool', arguments: {} }, undefined, requestOptions);
    assert.deepEqual(result.content, [{ type: 'text', text: "The tool 'no_such_tool' was not found on the server" }]);
    assert.equal(result.isError, true);
  });
});
