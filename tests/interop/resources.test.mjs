// ombrix-mcp's resources and notifications as the official MCP client SDK sees
// them: list, list templates, read, subscribe, and the notifications that
// events pushed by the test host give. The SDK's schemas check every reply
// and notification, so a shape it rejects fails here.
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, afterEach, before, describe, it } from 'node:test';

import { hostScript, targetIdentifier, targets, treeBefore } from './support/hostFixtures.mjs';
import { OmbrixSession, requestOptions } from './support/OmbrixSession.mjs';

const targetsUri = 'ombrix://targets';
const hierarchyUri = (identifier) => `ombrix://targets/${identifier}/hierarchy`;
const listChanged = 'notifications/resources/list_changed';
const updated = 'notifications/resources/updated';

function concreteResource(identifier, displayName) {
  return {
    uri: hierarchyUri(identifier),
    name: `${displayName} hierarchy`,
    description: `Root view nodes of ${displayName}. Updated when the host re-fetches this target's view tree, not when the app's own UI changes -- Ombrix only looks when asked.`,
    mimeType: 'application/json',
  };
}

describe('ombrix-mcp resources through the MCP client SDK', () => {
  let session;

  before(async () => {
    session = await OmbrixSession.start(hostScript);
  });
  after(async () => {
    await session?.close();
  });
  afterEach(() => {
    assert.deepEqual(session.transportErrors, [], 'the SDK reported no rejected message');
  });

  it('lists the targets resource, then one hierarchy resource per target', async () => {
    const start = session.host.frames.length;
    const { resources } = await session.client.listResources(undefined, requestOptions);
    assert.equal(resources.length, 3, JSON.stringify(resources));
    const [targetsResource, ...concrete] = resources;
    assert.equal(targetsResource.uri, targetsUri);
    assert.equal(targetsResource.name, 'Attached targets');
    assert.equal(targetsResource.mimeType, 'application/json');
    assert.deepEqual(concrete, [concreteResource('T-1', 'Demo'), concreteResource('T-2', 'T-2')]);
    const [frame] = await session.host.framesAfter(start, 1);
    assert.equal(frame.method, 'targets.list');
  });

  it('lists the hierarchy template', async () => {
    const { resourceTemplates } = await session.client.listResourceTemplates(undefined, requestOptions);
    assert.equal(resourceTemplates.length, 1);
    assert.equal(resourceTemplates[0].uriTemplate, 'ombrix://targets/{targetIdentifier}/hierarchy');
    assert.equal(resourceTemplates[0].name, 'Target view hierarchy');
    assert.equal(resourceTemplates[0].mimeType, 'application/json');
  });

  it('reads the targets resource as pretty-printed JSON', async () => {
    const start = session.host.frames.length;
    const { contents } = await session.client.readResource({ uri: targetsUri }, requestOptions);
    assert.equal(contents.length, 1);
    assert.equal(contents[0].uri, targetsUri);
    assert.equal(contents[0].mimeType, 'application/json');
    assert.deepEqual(JSON.parse(contents[0].text), { targets });
    assert.ok(contents[0].text.includes('\n'), 'one member per line');
    assert.ok(contents[0].text.includes('iPhone 15 / simulator'), 'slashes are not escaped');
    const [frame] = await session.host.framesAfter(start, 1);
    assert.equal(frame.method, 'targets.list');
  });

  it('reads a hierarchy resource one level deep', async () => {
    const start = session.host.frames.length;
    const uri = hierarchyUri(targetIdentifier);
    const { contents } = await session.client.readResource({ uri }, requestOptions);
    assert.equal(contents.length, 1);
    assert.equal(contents[0].uri, uri);
    assert.equal(contents[0].mimeType, 'application/json');
    assert.deepEqual(JSON.parse(contents[0].text), { roots: treeBefore });
    const [frame] = await session.host.framesAfter(start, 1);
    assert.equal(frame.method, 'hierarchy.read');
    assert.deepEqual(frame.params, { targetIdentifier, depth: 1 });
  });

  it('refuses to read an unknown resource with a JSON-RPC error', async () => {
    await assert.rejects(session.client.readResource({ uri: 'ombrix://target' }, requestOptions), (error) => {
      assert.equal(error.code, -32001);
      assert.match(error.message, /Resource not found: ombrix:\/\/target$/);
      return true;
    });
  });

  it('subscribes to resources', async () => {
    assert.deepEqual(await session.client.subscribeResource({ uri: targetsUri }, requestOptions), {});
    for (const identifier of ['T-1', 'T-2']) {
      assert.deepEqual(await session.client.subscribeResource({ uri: hierarchyUri(identifier) }, requestOptions), {});
    }
  });

  describe('notifications caused by host events', () => {
    before(async () => {
      // A resource listing captures the client's session and connects to the
      // host, so that events reach the server from here on.
      await session.client.listResources(undefined, requestOptions);
    });

    it('an app attaching gives a list change, then an update of the subscribed targets resource', async () => {
      const start = session.notifications.length;
      await session.host.pushEvent('targets.attached', { targetIdentifier: 'T-3' });
      const change = await session.notificationAfter(start, (note) => note.method === listChanged);
      const update = await session.notificationAfter(start, (note) => note.method === updated);
      assert.deepEqual(update.params, { uri: targetsUri });
      assert.ok(session.notifications.indexOf(change) < session.notifications.indexOf(update), 'the list change comes first');
    });

    it('a reload by the host updates that target\'s hierarchy resource if subscribed', async () => {
      const start = session.notifications.length;
      // T-3's hierarchy is not subscribed; T-2's is, but a reload the agent asked for is not reported.
      await session.host.pushEvent('hierarchy.reloaded', { targetIdentifier: 'T-3', initiator: 'host' });
      await session.host.pushEvent('hierarchy.reloaded', { targetIdentifier: 'T-2', initiator: 'agent' });
      await session.host.pushEvent('hierarchy.reloaded', { targetIdentifier: 'T-1', initiator: 'host' });
      const update = await session.notificationAfter(start, (note) => note.method === updated);
      assert.deepEqual(update.params, { uri: hierarchyUri('T-1') });
      // Past the coalescing window of the other two events, nothing else came.
      await sleep(200);
      assert.deepEqual(session.notifications.slice(start), [update]);
    });
  });
});
